"""The accessibility check in the real window: Tools → Check Accessibility on
an untagged, untitled document lists its problems; the title is typed and
fixed with the pointer, "Fixed" shows once written, and the saved file has the
title and the display-title preference (read back by qpdf)."""
import json
import subprocess

from conftest import start
from person import Person, open_through_prompts, save_with_keys, wait_for_picture


def test_check_lists_problems_and_fixes_the_title(app_env, tmp_path):
    pdf = tmp_path / "untitled.pdf"
    ps = tmp_path / "u.ps"
    ps.write_text("/Helvetica findfont 20 scalefont setfont 72 700 moveto (Words) show showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={pdf}", str(ps)], check=True)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        person.menu("tools", "checkAccessibility")
        app.wait_for("return !!document.querySelector('[data-check=title][data-status=fail]')", 30)
        status = app.execute("return Object.fromEntries([...document.querySelectorAll('[data-check]')]"
                             ".map(e => [e.dataset.check, e.dataset.status]))")
        assert status["tagged"] == "fail" and status["altText"] == "unknown" and status["text"] == "pass", status
        person.fill("[data-testid=fix-title]", "Annual report")
        person.press("[data-testid=fix-title-button]")
        app.wait_for("return !!document.querySelector('[data-testid=accessibility-fixed]')", 20)
        # The changed bytes are checked again: the title passes now.
        app.wait_for("return !!document.querySelector('[data-check=title][data-status=pass]')", 20)
        person.keys("Escape")
        person.move(5, 300)
        save_with_keys(app, pdf)
    finally:
        app.close()
    data = json.loads(subprocess.run(["qpdf", "--json", str(pdf)], capture_output=True, text=True,
                                     check=True).stdout)
    objects = data["qpdf"][1]
    trailer = objects["trailer"]["value"]
    info = objects["obj:" + trailer["/Info"]]["value"]
    assert info["/Title"] == "u:Annual report"
    root = objects["obj:" + trailer["/Root"]]["value"]
    prefs = root["/ViewerPreferences"]
    prefs = objects["obj:" + prefs]["value"] if isinstance(prefs, str) else prefs
    assert prefs["/DisplayDocTitle"] is True
