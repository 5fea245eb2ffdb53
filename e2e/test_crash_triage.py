"""Which web-process crashes a run may try once more: only those inside WebKit
itself, never one in Mesa's renderer or elsewhere (no window needed)."""
from conftest import crashed_inside_webkit

WEBKIT = """#0  0x00007f1c2a1b2c3d in WTFCrash () from /lib/x86_64-linux-gnu/libjavascriptcoregtk-4.1.so.0
#1  0x00007f1c2c3d4e5f in ?? () from /lib/x86_64-linux-gnu/libwebkit2gtk-4.1.so.0
#2  0x00007f1c2c3d4e60 in ?? () from /lib/x86_64-linux-gnu/libwebkit2gtk-4.1.so.0"""

ABORTED_IN_WEBKIT = """#0  __pthread_kill_implementation (threadid=<optimized out>) at ./nptl/pthread_kill.c:44
#1  0x00007f0000000001 in __GI_raise (sig=sig@entry=6) at ../sysdeps/posix/raise.c:26
#2  0x00007f0000000002 in __GI_abort () at ./stdlib/abort.c:79
#3  0x00007f0000000003 in ?? () from /lib/x86_64-linux-gnu/libwebkit2gtk-4.1.so.0"""

MESA = """#0  0x00007f3b11223344 in ?? () from /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
#1  0x00007f3b11223345 in ?? () from /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
#2  0x00007f3b55667788 in ?? () from /lib/x86_64-linux-gnu/libwebkit2gtk-4.1.so.0"""

PROGRAM = """#0  0x000055d0aabbccdd in vellumo::shell::something () at shell/application.cpp:10
#1  0x000055d0aabbccde in main ()"""


def test_only_a_crash_in_webkit_itself_counts_as_webkits():
    assert crashed_inside_webkit(WEBKIT)
    assert crashed_inside_webkit(ABORTED_IN_WEBKIT)
    assert not crashed_inside_webkit(MESA)
    assert not crashed_inside_webkit(PROGRAM)
    assert not crashed_inside_webkit("(no backtrace: gdb missing)")
