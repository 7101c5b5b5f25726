#!/usr/bin/env python3
"""The Studio's page in headless Chromium: a car set opened to its 19 pictures drawn, from the
click in the library to the last canvas filled from its palette indexes (one request for all of
them, the palette once). Run by hand, never as a test:

    bench/studio_open_browser.py build/driver/velmora build/tests/velmora_sample [rounds]

prints the median, the fastest and the slowest of the rounds, each a fresh page (the goal: at
most 100 ms).
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "studio"))
import studio_browser as sb  # noqa: E402

sb.need_browser()
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

velmora, sample = (os.path.abspath(a) for a in sys.argv[1:3])
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 21
with tempfile.TemporaryDirectory() as scratch:
    work = os.path.join(scratch, "work")
    sb.lay_out_sample(sample, work, os.path.join(scratch, "pristine"))
    studio = sb.Studio(velmora, work)
    browser = sb.chromium(os.path.join(scratch, "profile"))
    wait = WebDriverWait(browser, 30)
    times = []
    try:
        for _ in range(rounds):
            browser.get(studio.address)
            wait.until(lambda b: sb.by_role(b, "option", lambda n: n.startswith("SAMPLE.GP2")))
            sb.one(browser, "option", lambda n: n.startswith("SAMPLE.GP2")).click()
            wait.until(lambda b: b.execute_script(
                "return performance.getEntriesByName('carset-pictures-drawn').length"))
            times.append(browser.execute_script(
                "return performance.getEntriesByName('carset-pictures-drawn')[0].duration"))
    finally:
        browser.quit()
        studio.stop()
print(f"a car set opened to its 19 pictures drawn, {rounds} rounds: median {statistics.median(times):.1f} ms, "
      f"fastest {min(times):.1f} ms, slowest {max(times):.1f} ms")
