"""What the Studio's browser test and its benchmark share: the sample laid out, the Studio started
and stopped, headless Chromium through Selenium, and the page read through roles and names."""
import os
import shutil
import signal
import subprocess
import sys

SKIP = 77


def skip(why):
    print(f"Studio browser test skipped: {why}")
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.common.exceptions import StaleElementReferenceException
except ImportError:
    skip("python3-selenium is not installed")

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
CHROMEDRIVER = shutil.which("chromedriver") or (
    "/usr/bin/chromedriver" if os.path.exists("/usr/bin/chromedriver") else None)


def need_browser():
    if not CHROMIUM:
        skip("chromium is not installed")
    if not CHROMEDRIVER:
        skip("chromium-driver is not installed")


def lay_out_sample(sample, work, pristine):
    """The sample's car set and a copy of its clean installation (TRY) under work; a pristine copy
    of that installation outside it, to compare with."""
    shutil.rmtree(work, ignore_errors=True)
    shutil.rmtree(pristine, ignore_errors=True)
    subprocess.run([sample, work], check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(os.path.join(work, "GP2"))
    shutil.move(os.path.join(work, "GP2-CLEAN"), pristine)
    shutil.copytree(pristine, os.path.join(work, "TRY"))


class Studio:
    """velmora --studio on a folder, its address read from the line it prints."""

    def __init__(self, velmora, folder, port=0, env=None):
        self.process = subprocess.Popen(
            [velmora, "--studio", folder, "--no-browser", "--port", str(port)], cwd=folder,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        first = self.process.stdout.readline().strip()
        if not first.startswith("VELMORA Studio: http://127.0.0.1:"):
            self.process.kill()
            raise AssertionError(f"velmora --studio did not start: {self.process.stderr.read()}")
        self.address = first.split(": ", 1)[1]
        self.port = int(self.address.split(":")[2].split("/")[0])

    def stop(self):
        """Ends it as Ctrl-C does; its status and standard error."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        try:
            code = self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = "none (killed)"
        return code, self.process.stderr.read()


def chromium(profile, downloads=None):
    shutil.rmtree(profile, ignore_errors=True)
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}", "--window-size=1500,1200"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if downloads:
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    browser.set_script_timeout(60)
    return browser


# The elements that have each role, by the HTML that gives it or the role attribute.
ROLE_SELECTORS = {
    "button": "button, [role=button]",
    "tab": "[role=tab]",
    "tabpanel": "[role=tabpanel]",
    "option": "[role=option]",
    "listbox": "[role=listbox]",
    "grid": "[role=grid]",
    "gridcell": "[role=gridcell]",
    "row": "tr, [role=row]",
    "textbox": "input[type=text], input:not([type])",
    "checkbox": "input[type=checkbox]",
    "combobox": "select",
    "dialog": "dialog[open]",
    "alert": "[role=alert]",
    "log": "[role=log]",
    "img": "[role=img], img",
    "table": "table",
    "link": "a[href]",
    "group": "[role=group], fieldset",
}


def by_role(context, role, name=None, within=None):
    """The visible elements of a role whose accessible name is name (or matches it, for a
    function), in document order; looked for again when the page redraws on the way."""
    for _ in range(5):
        try:
            return _by_role(context, role, name, within)
        except StaleElementReferenceException:
            continue
    return _by_role(context, role, name, within)


def _by_role(context, role, name, within):
    found = []
    for element in (within or context).find_elements(By.CSS_SELECTOR, ROLE_SELECTORS[role]):
        if not element.is_displayed():
            continue
        if name is None:
            found.append(element)
            continue
        accessible = element.accessible_name
        if (name(accessible) if callable(name) else accessible == name):
            found.append(element)
    return found


def one(context, role, name=None, within=None):
    found = by_role(context, role, name, within)
    assert len(found) == 1, f"{len(found)} elements of role {role} named {name!r}"
    return found[0]
