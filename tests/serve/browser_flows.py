#!/usr/bin/env python3
"""The log robot's flows in a real browser, on a desktop (1366x768) and on a phone (390x844, as Chromium
emulates one): a team uploads, the judges open its submission's page, press Judge now, look at the results
and Publish, and everyone opens the published results and the received page. Every page must fit its viewport: its scroll width is
the viewport's width, long values wrap and wide tables scroll inside their box.

usage: browser_flows.py LOGBOOK_REPORT SERVE_FIXTURE [--screenshots DIR]
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_upload import browser, fail, start_server, stop_server  # noqa: E402


BROKEN_WORDS = """
const broken = [];
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  if (!node.parentElement.closest('td, th') || node.parentElement.closest('code, pre')) continue;
  const re = /[^\\s-]+/g;
  let m;
  while ((m = re.exec(node.data)) !== null) {
    const range = document.createRange();
    range.setStart(node, m.index);
    range.setEnd(node, m.index + m[0].length);
    const tops = new Set(Array.from(range.getClientRects(), r => Math.round(r.top)));
    if (tops.size > 1) broken.push(m[0]);
  }
}
return broken;
"""


def fits(driver, what, size, shots, name):
    width = driver.execute_script("return document.documentElement.clientWidth")
    scroll = driver.execute_script("return document.documentElement.scrollWidth")
    if scroll > width:
        fail("%s at %s: the page is %d px wide in a %d px viewport" % (what, size, scroll, width))
    # A word in a table cell is kept whole (the table scrolls in its box instead); only code, a SHA-256,
    # may break anywhere.
    broken = driver.execute_script(BROKEN_WORDS)
    if broken:
        fail("%s at %s: words broken across lines in table cells: %s" % (what, size, ", ".join(broken[:5])))
    if shots:
        driver.save_screenshot(os.path.join(shots, "serve-%s-%s.png" % (name, size)))


def flow(binary, fixture, phone, shots):
    size = "390x844" if phone else "1366x768"
    work = tempfile.mkdtemp(prefix="logbook-serve-flows-")
    server = driver = None
    try:
        subprocess.run([fixture, work], check=True)
        password = os.path.join(work, "pw")
        with open(password, "w") as f:
            f.write("s3cret\n")
        server, _, port = start_server(binary, os.path.join(work, "data"), "--date", "2026-06-01",
                                       "--judge-password-file", password)
        public = "http://127.0.0.1:%s" % port
        judges = public
        driver = browser("1366,768", phone=phone)
        # The judges' Basic credentials on every request, as a browser sends them once asked.
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setExtraHTTPHeaders", {
            "headers": {"Authorization": "Basic " + base64.b64encode(b"judge:s3cret").decode()}})
        driver.set_page_load_timeout(30)
        wait = WebDriverWait(driver, 30)

        driver.get(public + "/")
        fits(driver, "the team's page", size, shots, "team")
        driver.find_element(By.ID, "report").send_keys(os.path.join(work, "RK3A.log"))
        driver.find_element(By.ID, "send").click()
        wait.until(expected_conditions.presence_of_element_located((By.ID, "receipt")))
        if "Received, with 2 errors" not in driver.page_source:
            fail("the receipt is not headed with its errors")
        if "The file: warning: claimed points 9 differ" not in driver.find_element(By.ID, "findings").text:
            fail("the receipt does not word the finding about the file as a whole")
        fits(driver, "the receipt", size, shots, "receipt")

        driver.get(judges + "/judge/")
        wait.until(expected_conditions.presence_of_element_located((By.ID, "judge-now")))
        fits(driver, "the judges' page", size, shots, "judges")
        # A submission's own page, from its counts: the findings as its receipt showed them.
        driver.find_element(By.CSS_SELECTOR, "#teams a[href='/judge/submission/1']").click()
        wait.until(expected_conditions.presence_of_element_located((By.ID, "findings")))
        findings = driver.find_element(By.ID, "findings").text
        if "The file: warning: claimed points 9 differ" not in findings or "RK3A.log:0:" in findings:
            fail("the submission's page words the finding about the file otherwise:\n" + findings)
        fits(driver, "a submission's page", size, shots, "submission")
        driver.get(judges + "/judge/")
        wait.until(expected_conditions.presence_of_element_located((By.ID, "judge-now")))
        driver.find_element(By.ID, "judge-now").click()
        try:
            wait.until(expected_conditions.presence_of_element_located((By.ID, "publish")))
        except Exception:
            fail("Judge now gave no Publish form: " + driver.page_source[-600:])
        if "for the judges" not in driver.page_source:
            fail("Judge now does not say the results are for the judges only")
        fits(driver, "Judge now's answer", size, shots, "judged")
        driver.get(public + "/results/")
        if "No results yet" not in driver.page_source:
            fail("the results are public before Publish")
        driver.get(judges + "/judge/draft/results.html")
        fits(driver, "the results before Publish", size, shots, "draft")
        driver.get(judges + "/judge/")
        wait.until(expected_conditions.presence_of_element_located((By.ID, "publish")))
        driver.find_element(By.ID, "publish").click()
        wait.until(expected_conditions.presence_of_element_located((By.CSS_SELECTOR, "h2.ok")))
        if "Results published" not in driver.page_source:
            fail("Publish did not publish")

        driver.get(public + "/results/")
        if "Field Day 2026" not in driver.page_source or "RK3A" not in driver.page_source:
            fail("the published results lack the title or the team")
        fits(driver, "results.html", size, shots, "results")
        driver.get(public + "/received")
        if "RK3A" not in driver.find_element(By.ID, "received").text:
            fail("the received page does not name RK3A")
        fits(driver, "the received page", size, shots, "received")
        driver.get(public + "/")
        if not driver.find_elements(By.ID, "results"):
            fail("the home page does not link the published results")
        print("ok: %s: upload, Judge now, Publish, results and the received page fit the viewport" % size)
    finally:
        if driver:
            driver.quit()
        if server:
            stop_server(server)
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) not in (3, 5):
        fail(__doc__)
    binary, fixture = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shots = os.path.abspath(sys.argv[4]) if len(sys.argv) == 5 and sys.argv[3] == "--screenshots" else None
    for phone in (False, True):
        flow(binary, fixture, phone, shots)


if __name__ == "__main__":
    main()
