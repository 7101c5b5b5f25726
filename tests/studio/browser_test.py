#!/usr/bin/env python3
"""The Studio in a real browser: headless Chromium driven by Selenium.

browser_test.py <velmora> <velmora_sample> <gp2jam> <folder for screenshots and files>

Opens the address velmora --studio prints, looks at the sample's teams and pictures, changes a
driver name and a car number, drops a PNG onto a car, saves, installs into a copy of the
sample installation, undoes that, and checks the game files byte for byte after each step.
Exit status 77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

SKIP = 77


def skip(why):
    print(f"Studio browser test skipped: {why}")
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    skip("python3-selenium is not installed")

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
CHROMEDRIVER = shutil.which("chromedriver") or (
    "/usr/bin/chromedriver" if os.path.exists("/usr/bin/chromedriver") else None)
if not CHROMIUM:
    skip("chromium is not installed")
if not CHROMEDRIVER:
    skip("chromium-driver is not installed")

VELMORA, SAMPLE, GP2JAM, OUT = sys.argv[1:5]
WORK = os.path.join(OUT, "studio-browser")
SHOTS = os.path.join(OUT, "studio-screenshots")
shutil.rmtree(WORK, ignore_errors=True)
shutil.rmtree(SHOTS, ignore_errors=True)
os.makedirs(SHOTS)
subprocess.run([SAMPLE, WORK], check=True, stdout=subprocess.DEVNULL)
# The library: the car set and one installation to install into; a pristine copy lies outside.
shutil.rmtree(os.path.join(WORK, "GP2"))
PRISTINE = os.path.join(OUT, "studio-browser-pristine")
shutil.rmtree(PRISTINE, ignore_errors=True)
shutil.move(os.path.join(WORK, "GP2-CLEAN"), PRISTINE)
TRY = os.path.join(WORK, "TRY")
shutil.copytree(PRISTINE, TRY)


def tree(root):
    files = {}
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if d.upper() != "VELMORA.BAK"]
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def same_tree(a, b, step):
    ta, tb = tree(a), tree(b)
    assert ta.keys() == tb.keys(), f"{step}: the files differ: {sorted(ta.keys() ^ tb.keys())}"
    for name in ta:
        assert ta[name] == tb[name], f"{step}: {name} differs"


def png(width, rows, pixels_rgb):
    raw = b"".join(b"\0" + bytes(pixels_rgb[r * width * 3:(r + 1) * width * 3]) for r in range(rows))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, rows, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp_palette_and_rows(path):
    data = open(path, "rb").read()
    off = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    palette = [(data[54 + 4 * i + 2], data[54 + 4 * i + 1], data[54 + 4 * i]) for i in range(256)]
    rows = [data[off + r * width: off + (r + 1) * width] for r in range(height)][::-1]
    return palette, rows


server = subprocess.Popen([VELMORA, "--studio", WORK, "--no-browser"], cwd=WORK,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
first = server.stdout.readline().strip()
assert first.startswith("VELMORA Studio: http://127.0.0.1:"), first
address = first.split(": ", 1)[1]
print("address:", address.split("?")[0], "(token withheld)")

# The PNG to drop onto the first car: stripes of palette colours that the palette holds once.
probe = os.path.join(OUT, "studio-browser-probe")
shutil.rmtree(probe, ignore_errors=True)
subprocess.run([VELMORA, "--extract", os.path.join(WORK, "SAMPLE.GP2"), probe], check=True,
               stderr=subprocess.DEVNULL)
palette, _ = bmp_palette_and_rows(os.path.join(probe, "WILLIAMS.BMP"))
unique = [i for i in range(1, 240) if palette.count(palette[i]) == 1][:16]
indexes = [unique[(x // 16 + r // 41) % len(unique)] for r in range(164) for x in range(256)]
DROP = os.path.join(OUT, "studio-browser-drop.png")
with open(DROP, "wb") as f:
    f.write(png(256, 164, [c for i in indexes for c in palette[i]]))

options = webdriver.ChromeOptions()
options.binary_location = CHROMIUM
profile = os.path.join(OUT, "studio-browser-profile")
shutil.rmtree(profile, ignore_errors=True)
for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={profile}", "--window-size=1500,1200"]:
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
wait = WebDriverWait(browser, 30)
status = 1
shot = 0


def screenshot(name):
    global shot
    shot += 1
    browser.save_screenshot(os.path.join(SHOTS, f"{shot:02d}-{name}.png"))


def field(key):
    return browser.find_element(By.CSS_SELECTOR, f'input[data-key="{key}"]')


def set_field(key, text):
    # One change, as a user makes it: the old text selected and typed over.
    box = field(key)
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(text)
    box.send_keys(Keys.TAB)


def error_of(key):
    return browser.find_element(By.CSS_SELECTOR, f'td[data-for="{key}"] .err').text


def verdict():
    wait.until(lambda b: b.find_element(By.ID, "verdict").text not in ("", "Working…"))
    return browser.find_element(By.ID, "verdict")


try:
    browser.get(address)
    wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, "#car-sets li[data-path]"))
    assert "token" not in browser.current_url, "the token stays in the address bar"
    screenshot("library")
    browser.find_element(By.CSS_SELECTOR, '#car-sets li[data-path$="SAMPLE.GP2"]').click()
    wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#teams tr")) == 21)
    wait.until(lambda b: b.execute_script(
        "return [...document.querySelectorAll('#sheet img')].every(i => i.complete && i.naturalWidth == 256)"))
    pictures = len(browser.find_elements(By.CSS_SELECTOR, "#sheet figure"))
    assert pictures == 19, f"{pictures} pictures"
    shown = browser.execute_script(
        "return performance.getEntriesByName('carset-shown').map(e => e.duration).pop()")
    print(f"Studio timing: the car set's page (tables and 19 pictures) showed {shown:.1f} ms after the click")
    print("Studio timing: " + browser.execute_script(
        "return ['carset-data', 'carset-tables'].map(n => n + ' ' + performance.getEntriesByName(n).pop().duration.toFixed(1) + ' ms').join(', ')"))
    screenshot("carset")

    # A car number out of range is flagged next to its field, and undone.
    set_field("Teams[1].CarNumberA", "300")
    wait.until(lambda b: "out of range" in error_of("Teams[1].CarNumberA"))
    screenshot("field-check")
    browser.find_element(By.ID, "undo").click()
    wait.until(lambda b: error_of("Teams[1].CarNumberA") == "")

    set_field("Drivers[0].Name", "Damon Hill")
    set_field("Teams[0].CarNumberA", "7")
    wait.until(lambda b: field("Teams[0].CarNumberA").get_attribute("class").find("changed") >= 0)

    # The drop: a file input that the test adds gives the File that a drop would carry.
    browser.execute_script(
        "const i = document.createElement('input'); i.type = 'file'; i.id = 'test-file'; document.body.append(i);")
    browser.find_element(By.ID, "test-file").send_keys(DROP)
    browser.execute_script("""
        const file = document.getElementById('test-file').files[0];
        const data = new DataTransfer(); data.items.add(file);
        document.querySelector('#sheet figure[data-index="0"]').dispatchEvent(
          new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));""")
    wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, '#sheet figure.replaced[data-index="0"] .report'))
    report = browser.find_element(By.CSS_SELECTOR, '#sheet figure[data-index="0"] .report').text
    assert "taken exactly" in report, report
    preview = browser.execute_script(
        "return performance.getEntriesByName('picture-shown').map(e => e.duration).pop()")
    print(f"Studio timing: the dropped picture's preview in the game palette showed {preview:.1f} ms after the drop")
    screenshot("picture-dropped")

    new = os.path.join(WORK, "NEW.GP2")
    out = browser.find_element(By.ID, "save-out")
    out.clear()
    out.send_keys(new)
    browser.find_element(By.ID, "save").click()
    wait.until(lambda b: b.find_element(By.ID, "save-status").text.startswith("Saved as"))
    screenshot("saved")
    info = json.loads(subprocess.run([VELMORA, "--info", new, "--json"], check=True,
                                     capture_output=True, text=True).stdout)
    assert info["trailer_valid"]
    assert info["drivers"][0]["name"]["text"] == "Damon Hill", info["drivers"][0]["name"]
    assert info["teams"][0]["cars"][0]["number"] == 7
    check = os.path.join(OUT, "studio-browser-check")
    shutil.rmtree(check, ignore_errors=True)
    subprocess.run([VELMORA, "--extract", new, check], check=True, stderr=subprocess.DEVNULL)
    _, rows = bmp_palette_and_rows(os.path.join(check, "WILLIAMS.BMP"))
    assert b"".join(rows) == bytes(indexes), "the dropped picture was not saved index for index"
    same_tree(TRY, PRISTINE, "after saving")

    # Saving again over it asks first.
    browser.find_element(By.ID, "save").click()
    wait.until(lambda b: b.find_element(By.ID, "save-overwrite").is_displayed())

    # Install the saved car set into the copy of the installation.
    wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, '#car-sets li[data-path$="NEW.GP2"]'))
    browser.find_element(By.CSS_SELECTOR, '#car-sets li[data-path$="NEW.GP2"]').click()
    wait.until(lambda b: b.find_element(By.ID, "carset-title").text.endswith("NEW.GP2"))
    wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#sheet figure")) == 19)
    browser.execute_script(
        "const s = document.getElementById('game'); s.value = [...s.options].find(o => o.value.endsWith('TRY')).value;")
    browser.find_element(By.ID, "dry-run").click()
    assert verdict().get_attribute("class") == "ok", browser.find_element(By.ID, "log").text
    # What changes in words, and each picture as installed beside the car set's.
    changes = browser.find_element(By.ID, "change-table").text
    assert 'Driver 1 (WILLIAMS) name' in changes and '"Damon Hill"' in changes, changes
    wait.until(lambda b: b.execute_script(
        "const p = [...document.querySelectorAll('#change-pictures img')];"
        "return p.length == 38 && p.every(i => i.complete && i.naturalWidth == 256)"))
    browser.execute_script("document.getElementById('changes').scrollIntoView()")
    screenshot("dry-run")
    same_tree(TRY, PRISTINE, "after the dry run")
    browser.find_element(By.ID, "install").click()
    v = verdict()
    screenshot("installed")
    assert v.get_attribute("class") == "ok", browser.find_element(By.ID, "log").text
    reference = os.path.join(OUT, "studio-browser-reference")
    shutil.rmtree(reference, ignore_errors=True)
    shutil.copytree(PRISTINE, reference)
    subprocess.run([VELMORA, new, reference], cwd=WORK, check=True, capture_output=True)
    same_tree(TRY, reference, "after the install")

    browser.find_element(By.ID, "restore").click()
    v = verdict()
    screenshot("undone")
    assert v.get_attribute("class") == "ok", browser.find_element(By.ID, "log").text
    same_tree(TRY, PRISTINE, "after the undo")

    errors = [entry for entry in browser.get_log("browser") if entry["level"] == "SEVERE"]
    assert not errors, f"errors in the browser's console: {errors}"
    status = 0
    print("Studio browser test: every step passed; screenshots in", SHOTS)
finally:
    if status:
        screenshot("failed")
        for id in ("save-status", "verdict", "log"):
            print(f"#{id}:", browser.find_element(By.ID, id).text)
    browser.quit()
    server.send_signal(signal.SIGINT)
    try:
        code = server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        code = "none (killed)"
    stderr = server.stderr.read()
    if code != 0:
        print(f"velmora --studio ended with status {code}; its stderr:\n{stderr}")
        status = 1
sys.exit(status)
