#!/usr/bin/env bash
# Office discovery against Avahi's own tools, inside a network namespace that this
# script makes (nothing leaves through the machine's interfaces), with its own
# D-Bus system bus and avahi-daemon on a veth pair:
#   - avahi-browse -rpt _vellumo._tcp shows our advertisement's TXT keys;
#   - services published with avahi-publish (a key in capitals, "+1", a wrong
#     fingerprint, an "addr" key, an office seen only at a link-local address) are
#     found by our browse with the record rules;
#   - with the daemon gone, browsing says "could not start mDNS: ".
# Usage: mdns_namespace.sh SHARE_DISCOVERY_TOOL   (exit 77: namespaces unavailable)
set -euo pipefail
tool="$1"

if [ -z "${VELLUMO_IN_NETNS:-}" ]; then
  for t in avahi-daemon avahi-browse avahi-publish dbus-daemon ip unshare; do
    command -v "$t" >/dev/null || { echo "missing $t: install avahi-daemon, avahi-utils, dbus, iproute2"; exit 1; }
  done
  if ! unshare --mount --net true 2>/dev/null; then
    echo "SKIP: network namespaces cannot be made here (not root?)"
    exit 77
  fi
  exec env VELLUMO_IN_NETNS=1 unshare --mount --net --propagation private "$0" "$@"
fi

work="$(mktemp -d /tmp/vellumo-mdns-XXXXXX)"
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL $*"; exit 1; }

# This namespace's own /run (its avahi-daemon pid and socket), a veth pair whose
# one end the daemon uses (loopback it never uses).
mount -t tmpfs tmpfs /run
mkdir -p /run/avahi-daemon /run/dbus
ip link set lo up
ip link add vv0 type veth peer name vv1
ip addr add 10.77.0.1/24 dev vv0
ip addr add 10.77.0.2/24 dev vv1
ip link set vv0 up
ip link set vv1 up

cat > "$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.log" 2>&1 &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus"
for _ in $(seq 50); do [ -S "$work/bus" ] && break; sleep 0.1; done

cat > "$work/avahi.conf" <<EOF
[server]
host-name=vellumo-ns
domain-name=local
use-ipv4=yes
use-ipv6=yes
allow-interfaces=vv0
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
EOF
avahi-daemon -f "$work/avahi.conf" --no-drop-root --no-chroot --no-rlimits >"$work/avahi.log" 2>&1 &
avahi_pid=$!
pids+=("$avahi_pid")
for _ in $(seq 100); do
  grep -q "Server startup complete" "$work/avahi.log" && break
  sleep 0.1
done
grep -q "Server startup complete" "$work/avahi.log" || { cat "$work/avahi.log"; fail "avahi-daemon did not start"; }

fp="$(printf '%064d' 7 | tr 0 a)"
# The publisher runs until its standard input (a FIFO this script holds) closes.
mkfifo "$work/hold"
"$tool" publish "Front Desk PC" 7374 "Front Desk" hostbox "$fp" <"$work/hold" >"$work/publish.out" 2>&1 &
pids+=($!)
exec 3>"$work/hold"
avahi-publish -s Zeta _vellumo._tcp 7001 "OFFICE=Zeta Office" "srv=z" "fp=wrongfp" "proto=+1" >/dev/null 2>&1 &
pids+=($!)
avahi-publish -s alpha _vellumo._tcp 7002 "office=A" "proto=4294967296" "addr=10.77.0.99" >/dev/null 2>&1 &
pids+=($!)
avahi-publish -a -R ll-only.local fe80::1234 >/dev/null 2>&1 &
pids+=($!)
avahi-publish -s -H ll-only.local LinkLocal _vellumo._tcp 7003 "office=L" "proto=1" >/dev/null 2>&1 &
pids+=($!)

# Avahi's own browser sees our advertisement with every TXT key.
seen=""
for _ in $(seq 30); do
  seen="$(avahi-browse -rpt _vellumo._tcp 2>/dev/null | grep '^=' | grep 'Front-Desk-PC' || true)"
  [ -n "$seen" ] && break
  sleep 0.5
done
[ -n "$seen" ] || { cat "$work/publish.out" "$work/avahi.log"; fail "avahi-browse did not see our office"; }
for key in "\"office=Front Desk\"" "\"srv=hostbox\"" "\"fp=$fp\"" "\"proto=1\"" ";7374;"; do
  grep -qF -- "$key" <<<"$seen" || fail "avahi-browse lacks $key: $seen"
done
echo "ok   avahi-browse shows our TXT keys"

# Our browse finds them all, with the record rules.
rows="$("$tool" browse 3000)"
python3 - "$rows" "$fp" <<'PY' || fail "our browse: $rows"
import json, sys
rows, fp = json.loads(sys.argv[1]), sys.argv[2]
by = {r["instance"]: r for r in rows}
order = [r["instance"] for r in rows]
want = ["Front-Desk-PC", "LinkLocal", "Zeta", "alpha"]
assert [i for i in order if i in want] == want, order
ours = by["Front-Desk-PC"]
assert (ours["office"], ours["server"], ours["fingerprint"], ours["protocol"], ours["port"]) == \
    ("Front Desk", "hostbox", fp, 1, 7374), ours
assert "10.77.0.1:7374" in ours["socket_addresses"], ours
z = by["Zeta"]
assert (z["office"], z["fingerprint"], z["protocol"]) == ("Zeta Office", "wrongfp", 1), z
a = by["alpha"]
assert a["protocol"] == 0 and "10.77.0.99" in a["addresses"], a
ll = by["LinkLocal"]
assert ll["addresses"] == ["fe80::1234"] and ll["socket_addresses"] == [], ll
print("ok   our browse finds every office with the record rules")
PY

# Without the daemon, browsing says why.
kill "$avahi_pid"
wait "$avahi_pid" 2>/dev/null || true
out="$("$tool" browse 500 || true)"
[[ "$out" == "share.err.searchUnavailable could not start mDNS: "* ]] || fail "without avahi-daemon: $out"
echo "ok   without the daemon: $out"
