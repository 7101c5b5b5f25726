#!/usr/bin/env python3
"""The Studio's address reaches a real browser through the private page, never a command line.

forward_test.py <velmora> <folder for files>

Starts velmora --studio as a user would (the browser opened for it), with a stand-in for
xdg-open that keeps what it was given; checks that the token is on no command line and that the
page it was given is the user's alone; opens that page in headless Chromium, which must arrive
at the Studio's page signed in (its API answers) with no token in the address bar; and checks
that the page is gone once the Studio ends. Exit status 77 (skipped) when Chromium, its driver
or Selenium is missing.
"""
import os
import shutil
import stat
import subprocess
import sys
import time

SKIP = 77


def skip(why):
    print(f"Studio forwarding test skipped: {why}")
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    skip("python3-selenium is not installed")

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
CHROMEDRIVER = shutil.which("chromedriver") or (
    "/usr/bin/chromedriver" if os.path.exists("/usr/bin/chromedriver") else None)
if not CHROMIUM:
    skip("chromium is not installed")
if not CHROMEDRIVER:
    skip("chromium-driver is not installed")

VELMORA, OUT = sys.argv[1:3]
WORK = os.path.join(OUT, "studio-forward")
shutil.rmtree(WORK, ignore_errors=True)
BIN, RUNTIME, FOLDER = (os.path.join(WORK, n) for n in ("bin", "runtime", "folder"))
for folder in (BIN, RUNTIME, FOLDER):
    os.makedirs(folder)
os.chmod(RUNTIME, 0o700)
RECORD = os.path.join(WORK, "xdg-open.txt")
with open(os.path.join(BIN, "xdg-open"), "w") as f:
    f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" > "{RECORD}.part" && mv "{RECORD}.part" "{RECORD}"\n')
os.chmod(os.path.join(BIN, "xdg-open"), 0o755)

env = dict(os.environ, PATH=BIN + os.pathsep + os.environ.get("PATH", ""), XDG_RUNTIME_DIR=RUNTIME)
server = subprocess.Popen([VELMORA, "--studio", FOLDER], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, env=env)
status = 1
browser = None
try:
    first = server.stdout.readline().strip()
    assert first.startswith("VELMORA Studio: http://127.0.0.1:"), first
    token = first.split("?token=", 1)[1][:32]
    for _ in range(200):
        if os.path.exists(RECORD):
            break
        time.sleep(0.05)
    given = open(RECORD).read().splitlines()
    assert len(given) == 1, given
    page = given[0]
    assert token not in page, "the token is on xdg-open's command line"
    assert os.path.dirname(page) == RUNTIME, page
    mode = stat.S_IMODE(os.stat(page).st_mode)
    assert mode == 0o600, oct(mode)
    assert token in open(page).read(), "the page does not forward to the address"

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-sync",
                 "--disable-background-networking", f"--user-data-dir={WORK}/profile"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    browser.get("file://" + page)
    for _ in range(100):
        if browser.current_url.startswith("http://127.0.0.1:") and "token" not in browser.current_url:
            break
        time.sleep(0.1)
    assert "token" not in browser.current_url, "the token stays in the address bar"
    assert browser.current_url.startswith("http://127.0.0.1:"), browser.current_url
    answer = browser.execute_script(
        "return fetch('/api/library').then(r => r.status)")
    assert answer == 200, f"the page's own request was answered {answer}"
    print("forwarded to", browser.current_url.split("?")[0], "signed in; token on no command line")
    status = 0
finally:
    if browser:
        browser.quit()
    server.terminate()
    server.wait(timeout=30)
if os.path.exists(page):
    print("the forwarding page is left after the end:", page)
    status = 1
sys.exit(status)
