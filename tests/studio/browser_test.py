#!/usr/bin/env python3
"""The Studio in a real browser: headless Chromium driven by Selenium, as a modder uses it.

browser_test.py <velmora> <velmora_sample> <gp2jam> <folder for screenshots and files>

The walk: a car set opened, a driver renamed and installed by keyboard alone (no mouse event)
with the edit unsaved, GP2.EXE and the JAMs then byte for byte as the command line installs the
same edit; the draft kept when another car set is opened and the question cancelled, and across
a restart of the Studio, which the page says at once; the replace question withdrawn when the
path changes; a save into the game directory refused; a picture replaced through the file
picker and a wrong one refused at the picture; "Edit in paint program" with a stand-in opener
that paints the file; the game's JAMs; the history in words and undone to the pristine files.
No console error; axe-core (tests/studio/node_modules, from `npm ci`) finds nothing serious or
critical in any view. Exit status 77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import json
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import studio_browser as sb  # noqa: E402

sb.need_browser()
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

VELMORA, SAMPLE, GP2JAM, OUT = (os.path.abspath(a) for a in sys.argv[1:5])
HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(OUT, "studio-browser")
PRISTINE = os.path.join(OUT, "studio-browser-pristine")
SHOTS = os.path.join(OUT, "studio-screenshots")
SCRATCH = os.path.join(OUT, "studio-browser-scratch")
for folder in (SHOTS, SCRATCH):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
sb.lay_out_sample(SAMPLE, WORK, PRISTINE)
TRY = os.path.join(WORK, "TRY")
CAR_SET = os.path.join(WORK, "SAMPLE.GP2")
OTHER = os.path.join(WORK, "OTHER.GP2")
THIRD = os.path.join(WORK, "THIRD.GP2")
shutil.copy(CAR_SET, OTHER)
shutil.copy(CAR_SET, THIRD)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def tree(root):
    files = {}
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if d.upper() != "VELMORA.BAK"]
        for name in names:
            files[os.path.relpath(os.path.join(folder, name), root)] = read(os.path.join(folder, name))
    return files


def same_tree(a, b, step):
    ta, tb = tree(a), tree(b)
    assert ta.keys() == tb.keys(), f"{step}: the files differ: {sorted(ta.keys() ^ tb.keys())}"
    for name in ta:
        assert ta[name] == tb[name], f"{step}: {name} differs"


def png(width, rows, palette, indexes):
    """An indexed PNG, as a paint program saves one."""
    raw = b"".join(b"\0" + bytes(indexes[r * width:(r + 1) * width]) for r in range(rows))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, rows, 8, 3, 0, 0, 0)) +
            chunk(b"PLTE", bytes(c for colour in palette for c in colour)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp_rows(path):
    data = read(path)
    off = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    palette = [(data[54 + 4 * i + 2], data[54 + 4 * i + 1], data[54 + 4 * i]) for i in range(256)]
    return palette, b"".join(data[off + r * width: off + (r + 1) * width] for r in range(height)[::-1])


def extract(car_set, name):
    folder = os.path.join(SCRATCH, name)
    subprocess.run([VELMORA, "--extract", car_set, folder], check=True, capture_output=True)
    return folder


def info(car_set):
    return json.loads(subprocess.run([VELMORA, "--info", car_set, "--json"], check=True,
                                     capture_output=True, text=True).stdout)


# The palette, and the indexes whose colour it holds once, so that a picture of them comes back
# index for index.
PALETTE, _ = bmp_rows(os.path.join(extract(CAR_SET, "original"), "WILLIAMS.BMP"))
UNIQUE = [i for i in range(1, 240) if PALETTE.count(PALETTE[i]) == 1]
PICKED = os.path.join(SCRATCH, "picked.png")
PICKED_INDEXES = bytes(UNIQUE[(x // 16 + r // 41) % 16] for r in range(164) for x in range(256))
with open(PICKED, "wb") as f:
    f.write(png(256, 164, PALETTE, PICKED_INDEXES))
WRONG = os.path.join(SCRATCH, "wrong-size.png")
with open(WRONG, "wb") as f:
    f.write(png(100, 10, PALETTE, bytes(1000)))

# The stand-in paint program: some time after it is given the file, it saves it anew (beside,
# then renamed over it, as paint programs do) with the picture prepared here, and says which file
# it was given.
PAINTED_INDEXES = bytes(UNIQUE[20 + (x // 32 + r // 20) % 8] for r in range(164) for x in range(256))
PAINTED = os.path.join(SCRATCH, "painted.png")
with open(PAINTED, "wb") as f:
    f.write(png(256, 164, PALETTE, PAINTED_INDEXES))
OPENER = os.path.join(SCRATCH, "stand-in-paint")
with open(OPENER, "w") as f:
    f.write(f"""#!{sys.executable}
import os, sys, time
path = sys.argv[1]
assert open(path, "rb").read(8) == b"\\x89PNG\\r\\n\\x1a\\n", "not a PNG"
time.sleep(0.5)
open(path + ".saving", "wb").write(open({PAINTED!r}, "rb").read())
os.replace(path + ".saving", path)
open({os.path.join(SCRATCH, "given")!r}, "w").write(path)
""")
os.chmod(OPENER, os.stat(OPENER).st_mode | stat.S_IXUSR)

AXE = os.path.join(HERE, "node_modules", "axe-core", "axe.min.js")
AXE_SOURCE = read(AXE).decode() if os.path.exists(AXE) else None
if not AXE_SOURCE:
    print("Studio browser test: the accessibility checks skipped: axe-core is not installed "
          "(npm ci in tests/studio)")

ENV = dict(os.environ, VELMORA_STUDIO_OPENER=OPENER)
studio = sb.Studio(VELMORA, WORK, env=ENV)
print("address:", studio.address.split("?")[0], "(token withheld)")
browser = sb.chromium(os.path.join(OUT, "studio-browser-profile"), downloads=SCRATCH)
wait = WebDriverWait(browser, 30)
console = []
status = 1
shot = 0


def collect_console(allowed=()):
    for entry in browser.get_log("browser"):
        if entry["level"] == "SEVERE" and not any(re.search(a, entry["message"]) for a in allowed):
            console.append(entry)


def screenshot(name):
    global shot
    shot += 1
    browser.save_screenshot(os.path.join(SHOTS, f"{shot:02d}-{name}.png"))


def role(r, name=None, within=None):
    return sb.by_role(browser, r, name, within)


def the(r, name=None, within=None):
    return sb.one(browser, r, name, within)


def keys(*pressed):
    ActionChains(browser).send_keys(*pressed).perform()


def focused():
    return browser.switch_to.active_element


def activity():
    return the("log").text


def said(pattern):
    wait.until(lambda b: re.search(pattern, activity()))
    return re.search(pattern, activity())


def check_accessibility(view):
    if not AXE_SOURCE:
        return
    browser.execute_script(AXE_SOURCE)
    found = browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, {resultTypes: ['violations']}).then(
          (r) => done(r.violations.map((v) => ({id: v.id, impact: v.impact, help: v.help,
                                                nodes: v.nodes.slice(0, 4).map((n) => n.target.join(' '))}))),
          (e) => done([{id: 'axe did not run', impact: 'critical', help: String(e), nodes: []}]));""")
    bad = [v for v in found if v["impact"] in ("serious", "critical")]
    assert not bad, f"axe-core in {view}: {json.dumps(bad, indent=1)}"


def tab(name):
    the("tab", name).click()
    wait.until(lambda b: the("tab", name).get_attribute("aria-selected") == "true")


def open_set(name):
    option = the("option", lambda n: n.startswith(name))
    option.click()


def save_as(target):
    """Save as… with the path typed over the one offered; the path's field."""
    the("button", "Save as…").click()
    dialog()
    path = the("textbox", "The new car set’s file")
    path.clear()
    path.send_keys(target)
    the("button", "Save").click()
    return path


def dialog():
    wait.until(lambda b: role("dialog"))
    return the("dialog")


try:
    browser.get(studio.address)
    wait.until(lambda b: len(role("option", lambda n: n.startswith(("OTHER", "SAMPLE", "THIRD")))) == 3)
    assert "token" not in browser.current_url, "the token stays in the address bar"
    browser.execute_script("""window.pointerEvents = 0;
        for (const kind of ['pointerdown', 'mousedown'])
          document.addEventListener(kind, () => { window.pointerEvents += 1; }, true);""")
    screenshot("library")
    check_accessibility("the library")

    # ---- by keyboard alone: open, rename a driver, install the unsaved edit ----
    keys(Keys.TAB)
    assert focused().aria_role == "option" and focused().accessible_name.startswith("OTHER.GP2"), focused().accessible_name
    keys(Keys.ARROW_DOWN)
    assert focused().accessible_name.startswith("SAMPLE.GP2"), focused().accessible_name
    keys(Keys.ENTER)
    wait.until(lambda b: b.find_element(By.ID, "open-name").text == "SAMPLE.GP2")
    wait.until(lambda b: len(role("gridcell", lambda n: n.startswith(("WILLIAMS", "B2RTR")))) == 2)
    drawn = browser.execute_script(
        "return performance.getEntriesByName('carset-pictures-drawn').map(e => e.duration).pop()")
    print(f"Studio timing: the car set opened to its 19 pictures drawn in {drawn:.1f} ms")
    screenshot("pictures")
    check_accessibility("Pictures")
    keys(Keys.TAB)  # the installations
    assert focused().aria_role == "option" and focused().accessible_name.startswith("TRY"), focused().accessible_name
    keys(Keys.TAB)
    assert focused().aria_role == "tab" and focused().accessible_name == "Pictures", focused().accessible_name
    keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
    assert focused().accessible_name == "Drivers"
    wait.until(lambda b: role("grid", "Drivers"))
    keys(Keys.TAB, Keys.TAB)  # the view, then the grid's cell
    cell = focused()
    assert cell.aria_role == "gridcell" and "Anders Kvalsund" in cell.get_attribute("textContent") or \
        cell.find_element(By.CSS_SELECTOR, "input").get_attribute("value") == "Anders Kvalsund", cell.text
    keys(Keys.ENTER)
    assert focused().accessible_name == "Driver 1: Name", focused().accessible_name
    keys("Damon Hill", Keys.ENTER)  # Enter selected the old name: typing takes its place
    wait.until(lambda b: b.find_element(By.ID, "unsaved").is_displayed())
    # A value the checks refuse is marked at its field, with the reason named.
    keys(Keys.ARROW_RIGHT, Keys.ENTER)
    keys("70000")
    grip = focused()
    wait.until(lambda b: grip.get_attribute("aria-invalid") == "true")
    reason = browser.find_element(By.ID, grip.get_attribute("aria-describedby")).text
    assert reason, "no reason beside the refused field"
    screenshot("drivers-refused-field")
    keys(Keys.ESCAPE)
    wait.until(lambda b: grip.get_attribute("aria-invalid") is None)
    screenshot("drivers")
    check_accessibility("Drivers")
    for _ in range(12):
        keys(Keys.TAB)
        if focused().accessible_name == "Install…":
            break
    assert focused().accessible_name == "Install…", focused().accessible_name
    keys(Keys.ENTER)
    question = dialog()
    assert TRY in question.text and "with your unsaved edits" in question.text, question.text
    assert focused().accessible_name == "Cancel", "the install's question starts on the safe choice"
    screenshot("install-question")
    check_accessibility("the install's question")
    ActionChains(browser).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
    assert focused().accessible_name == "Install", focused().accessible_name
    keys(Keys.ENTER)
    said(r"Install of SAMPLE\.GP2 with your unsaved edits into .*TRY: Everything asked for was patched\.")
    assert browser.execute_script("return window.pointerEvents") == 0, "a mouse event in the keyboard walk"
    # The command line's install of the same edit, packed from the extracted car set.
    edited = extract(CAR_SET, "edited")
    toml = read(os.path.join(edited, "CARSET.TOML")).decode()
    assert toml.count("Name = 'Anders Kvalsund'") == 1
    with open(os.path.join(edited, "CARSET.TOML"), "w") as f:
        f.write(toml.replace("Name = 'Anders Kvalsund'", "Name = 'Damon Hill'"))
    reference_set = os.path.join(SCRATCH, "SAMPLE.GP2")
    subprocess.run([VELMORA, "--pack", edited, reference_set], check=True, capture_output=True)
    reference = os.path.join(SCRATCH, "reference")
    shutil.copytree(PRISTINE, reference)
    subprocess.run([VELMORA, reference_set, reference], cwd=WORK, check=True, capture_output=True)
    same_tree(TRY, reference, "after the install of the unsaved edit")
    assert b"Damon Hill" in read(os.path.join(TRY, "GP2.EXE"))
    assert not os.path.exists(os.path.join(WORK, "SAMPLE-EDITED.GP2")), "the draft went through the user's folder"
    screenshot("installed")

    # ---- the draft kept: another car set opened, the question cancelled ----
    open_set("OTHER.GP2")
    question = dialog()
    assert "unsaved" in question.text.lower() and focused().accessible_name == "Cancel"
    keys(Keys.ESCAPE)
    wait.until(lambda b: not role("dialog"))
    assert browser.find_element(By.ID, "open-name").text == "SAMPLE.GP2"
    assert browser.find_element(By.ID, "unsaved").is_displayed()
    tab("Drivers")
    assert the("textbox", "Driver 1: Name").get_attribute("value") == "Damon Hill"
    collect_console()

    # ---- the Studio stopped: said at once; restarted: the draft offered back ----
    code, stderr = studio.stop()
    assert code == 0, f"velmora --studio ended with {code}: {stderr}"
    stopped = time.monotonic()
    wait.until(lambda b: role("alert", lambda n: True) and any(
        "VELMORA Studio has stopped: start it again and open the address it prints" in a.text for a in role("alert")))
    print(f"Studio timing: the page said that the Studio stopped {1000 * (time.monotonic() - stopped):.0f} ms after it ended")
    assert "Working" not in activity(), activity()
    screenshot("stopped")
    # Started again on its port, as it is without --port: the page kept from the earlier start,
    # reloaded, says so in words; the address printed now opens the Studio.
    studio = sb.Studio(VELMORA, WORK, port=studio.port, env=ENV)
    browser.refresh()
    page = browser.find_element(By.TAG_NAME, "body").text
    assert "earlier start" in page and not page.lstrip().startswith("{"), page
    # The requests that met the stopped Studio, and the reload without this start's token.
    collect_console(allowed=[r"ERR_CONNECTION_REFUSED", r"status of 403"])
    browser.get(studio.address)
    wait.until(lambda b: role("option", lambda n: n.startswith("SAMPLE.GP2")))
    open_set("SAMPLE.GP2")
    question = dialog()
    assert "kept unsaved edits of SAMPLE.GP2" in question.text, question.text
    the("button", "Take them back").click()
    said(r"The unsaved edits of SAMPLE\.GP2 are back")
    tab("Drivers")
    assert the("textbox", "Driver 1: Name").get_attribute("value") == "Damon Hill"

    # ---- a replaced picture: through the file picker; a wrong one refused at the picture ----
    tab("Pictures")
    browser.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(WRONG)
    refusal = the("alert", lambda n: True, within=browser.find_element(By.ID, "picture-detail"))
    wait.until(lambda b: "wrong-size.png was not taken" in refusal.text and "256" in refusal.text)
    screenshot("picture-refused")
    browser.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(PICKED)
    wait.until(lambda b: role("gridcell", lambda n: n.startswith("WILLIAMS") and "replaced" in n))
    said(r"WILLIAMS replaced by picked\.png: taken exactly")
    collect_console(allowed=[r"/api/picture/map.* 422"])

    # ---- the dry run of the draft: each picture as installed beside the car set's ----
    tab("Install and history")
    the("button", "Dry run").click()
    said(r"Dry run of SAMPLE\.GP2 with your unsaved edits on .*TRY: The run would patch everything asked for\.")
    wait.until(lambda b: len(role("img", lambda n: n.endswith(" as installed"))) == 19)
    wait.until(lambda b: b.execute_script(
        "return [...document.querySelectorAll('img')].filter(i => i.alt.endsWith(' as installed'))"
        ".every(i => i.complete && i.naturalWidth == 256)"))
    assert len(role("img", lambda n: n.endswith(" from the car set"))) == 19
    browser.execute_script("document.getElementById('pairs-title').scrollIntoView()")
    screenshot("dry-run")
    same_tree(TRY, reference, "after the dry run")

    # ---- the replace question, bound to its path; a save into the game refused ----
    path = save_as(os.path.join(TRY, "IN-GAME.GP2"))
    wait.until(lambda b: path.get_attribute("aria-invalid") == "true")
    why = browser.find_element(By.ID, path.get_attribute("aria-describedby")).text
    assert "GP2 installation" in why, why
    assert not os.path.exists(os.path.join(TRY, "IN-GAME.GP2"))
    screenshot("save-into-game-refused")
    other_before, third_before = read(OTHER), read(THIRD)
    path.clear()
    path.send_keys(OTHER)
    the("button", "Save").click()
    wait.until(lambda b: role("button", "Replace it"))
    assert f"{OTHER} exists. Replace it?" in the("dialog").text
    screenshot("replace-question")
    check_accessibility("the save's question")
    path.clear()
    path.send_keys(THIRD)
    wait.until(lambda b: not role("button", "Replace it"))
    assert read(OTHER) == other_before and read(THIRD) == third_before
    the("button", "Save").click()
    wait.until(lambda b: f"{THIRD} exists. Replace it?" in the("dialog").text)
    the("button", "Replace it").click()
    said(r"Saved as .*THIRD\.GP2")
    wait.until(lambda b: b.find_element(By.ID, "open-name").text == "THIRD.GP2")
    assert not browser.find_element(By.ID, "unsaved").is_displayed()
    assert read(OTHER) == other_before, "the car set first asked about was written"
    saved = info(THIRD)
    assert saved["trailer_valid"] and saved["drivers"][0]["name"]["text"] == "Damon Hill"
    assert bmp_rows(os.path.join(extract(THIRD, "third"), "WILLIAMS.BMP"))[1] == PICKED_INDEXES

    # ---- Edit in paint program: the stand-in paints, the Studio takes the save back ----
    tab("Pictures")
    wait.until(lambda b: role("button", "Edit in paint program"))
    the("button", "Edit in paint program").click()
    said(r"WILLIAMS taken back from the paint program \(save 1\)")
    painted = read(os.path.join(SCRATCH, "given")).decode()
    assert not painted.startswith(WORK) and not painted.startswith(OUT), f"painted in {painted}"
    screenshot("painted")
    save_as(os.path.join(WORK, "PAINTED.GP2"))
    said(r"Saved as .*PAINTED\.GP2")
    assert bmp_rows(os.path.join(extract(os.path.join(WORK, "PAINTED.GP2"), "painted"), "WILLIAMS.BMP"))[1] == PAINTED_INDEXES

    # ---- the helmets, labelled with their drivers where the installation's JAM puts them ----
    tab("Pictures")
    role("gridcell", lambda n: n.startswith("HELMETS1"))[0].click()
    wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, "[aria-labelledby=helmets-title] li"))
    helmets = [li.text for li in browser.find_elements(By.CSS_SELECTOR, "[aria-labelledby=helmets-title] li")]
    assert len(helmets) == 28 and helmets[0] == "Damon Hill (WILLIAMS): 74 × 15 at (0, 0)", helmets[:2]
    browser.execute_script("document.getElementById('picture-detail').scrollIntoView()")
    screenshot("helmets")

    # ---- the other views, each checked ----
    for view in ("Teams", "Settings"):
        tab(view)
        screenshot(view.lower())
        check_accessibility(view)
    tab("Teams")
    power = the("textbox", lambda n: n.startswith("Team 1 ") and n.endswith("Race power"))
    power.clear()
    power.send_keys("33500", Keys.TAB)
    wait.until(lambda b: browser.find_element(By.ID, "gets-Teams-0--RPower").text == "the game gets 781")

    # ---- the game's JAMs ----
    tab("The game's JAMs")
    jams = sorted(n for n in os.listdir(os.path.join(TRY, "GAMEJAMS")) if n.upper().endswith(".JAM"))
    wait.until(lambda b: len(role("option", lambda n: n.upper().endswith(".JAM"))) == len(jams))
    role("option", "HELMETS1.JAM")[0].click()
    wait.until(lambda b: role("table", "HELMETS1.JAM"))
    textures = the("table", "HELMETS1.JAM").find_elements(By.CSS_SELECTOR, "tbody tr")
    assert len(textures) == 28, len(textures)
    assert role("img", "HELMETS1.JAM: its canvas of 256 by 180 pixels")
    screenshot("jams")
    check_accessibility("The game's JAMs")

    # ---- the history in words, undone to the pristine files ----
    tab("Install and history")
    wait.until(lambda b: role("table", "History"))
    history = the("table", "History")
    heads = [th.text for th in history.find_elements(By.CSS_SELECTOR, "thead th")][:6]
    assert heads == ["Run", "Time", "Car set", "Options", "Files", "Matches"], heads
    row = [td.text for td in history.find_elements(By.CSS_SELECTOR, "tbody tr")[0].find_elements(By.CSS_SELECTOR, "th, td")]
    assert row[0] == "1" and row[2] == CAR_SET and row[3] == "everything" and row[4] == "21 files" and \
        row[5] == "every file as the run left it", row
    screenshot("history")
    check_accessibility("Install and history")
    the("button", "Undo to here (run 1)").click()
    question = dialog()
    assert TRY in question.text and focused().accessible_name == "Cancel"
    the("button", "Undo").click()
    said(r"Undo of the last run in .*TRY: The files were put back\.")
    same_tree(TRY, PRISTINE, "after the undo")

    collect_console()
    assert not console, f"errors in the browser's console: {console}"
    status = 0
    print("Studio browser test: every step passed; screenshots in", SHOTS)
finally:
    if status:
        screenshot("failed")
        try:
            print("activity:", activity())
        except Exception as e:  # noqa: BLE001
            print("no activity to show:", e)
    browser.quit()
    code, stderr = studio.stop()
    if code != 0:
        print(f"velmora --studio ended with status {code}; its stderr:\n{stderr}")
        status = 1
sys.exit(status)
