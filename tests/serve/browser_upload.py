#!/usr/bin/env python3
"""The team's page in a real browser: headless Chromium, driven through chromedriver, opens the log robot's
page, chooses a report file, sends the form and reads the findings and the receipt from the answer; then the
same for a Cabrillo log from another program, whose imported report becomes the team's current file.

usage: browser_upload.py LOGBOOK_REPORT SERVE_FIXTURE [--screenshot PNG]
"""
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def english_env():
    """The environment without LOGBOOK_KEY, in the C locale: the English messages and pages this test reads."""
    env = {k: v for k, v in os.environ.items() if k not in ("LOGBOOK_KEY", "LC_ALL", "LC_MESSAGES", "LANGUAGE")}
    env["LANG"] = "C"
    return env


def start_server(binary, data, *options):
    """The robot on a free loopback port, its title and OPTIONS given; returns it and its address."""
    server = subprocess.Popen(
        [binary, "serve", "--data", data, "--listen", "127.0.0.1:0", "--title", "Field Day 2026", *options],
        stderr=subprocess.PIPE, text=True, env=english_env())
    found = {}
    ready = threading.Event()

    def drain():
        for line in server.stderr:
            m = re.search(r"listening on (http://127\.0\.0\.1:(\d+)/)", line)
            if m:
                found["url"], found["port"] = m.group(1), m.group(2)
                ready.set()
        ready.set()

    threading.Thread(target=drain, daemon=True).start()
    if not ready.wait(20) or "url" not in found:
        server.kill()
        fail("the server did not start")
    return server, found["url"], found["port"]


def browser(size="900,900", phone=False, lang=None):
    """Headless Chromium with a window of SIZE, or a phone's 390x844 viewport, asking for LANG's pages."""
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    options.add_argument("--headless=new")
    options.add_argument("--disable-gpu")
    options.add_argument("--no-first-run")
    if lang:
        options.add_argument("--lang=" + lang)
        options.add_experimental_option("prefs", {"intl.accept_languages": lang})
    if phone:
        options.add_experimental_option(
            "mobileEmulation", {"deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3.0}})
    else:
        options.add_argument("--window-size=" + size)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(executable_path=driver_path), options=options)


def stop_server(server):
    """SIGTERM, as an operator stops the robot; a robot that does not end is killed."""
    server.send_signal(signal.SIGTERM)
    try:
        server.wait(20)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def main():
    if len(sys.argv) not in (3, 5):
        fail(__doc__)
    binary, fixture = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    screenshot = os.path.abspath(sys.argv[4]) if len(sys.argv) == 5 and sys.argv[3] == "--screenshot" else None
    work = tempfile.mkdtemp(prefix="logbook-serve-browser-")
    server = None
    driver = None
    try:
        subprocess.run([fixture, work], check=True)
        report = os.path.join(work, "RK3A.log")
        with open(report, "rb") as f:
            sha = hashlib.sha256(f.read()).hexdigest()
        expected = subprocess.run([binary, "check", "RK3A.log"], cwd=work, capture_output=True, text=True,
                                  env=english_env()).stdout
        if ": error: " not in expected:
            fail("the fixture has no findings: " + expected)
        server, url, _ = start_server(binary, os.path.join(work, "data"), "--deadline", "2099-06-01T12:00Z")
        driver = browser()
        driver.set_page_load_timeout(30)
        driver.get(url)
        if "Field Day 2026" not in driver.find_element(By.TAG_NAME, "h1").text:
            fail("the page has no title")
        if "2099-06-01 12:00 UTC" not in driver.page_source:
            fail("the page does not show the deadline")
        driver.find_element(By.ID, "report").send_keys(report)
        driver.find_element(By.ID, "send").click()
        WebDriverWait(driver, 30).until(expected_conditions.presence_of_element_located((By.ID, "receipt")))
        findings = driver.find_element(By.ID, "findings").text
        # check's findings, each about a log line followed by that line as keyed ("    line 2: ..."); one
        # about the file as a whole is worded so, with no line 0 ("RK3A.log:0: " in check's own output).
        if "RK3A.log:0: warning: claimed points 9 differ" not in expected:
            fail("the fixture has no finding about the file as a whole: " + expected)
        shown = [l for l in findings.strip().splitlines() if not l.startswith("    line ")]
        if shown != [l.replace("RK3A.log:0: ", "The file: ") for l in expected.strip().splitlines()]:
            fail("the findings differ from check's:\n" + findings + "\n---\n" + expected)
        if "    line 2: 002 1203 RK3C 002001 001099" not in findings:
            fail("line 2's finding does not show the line as keyed:\n" + findings)
        if driver.find_element(By.ID, "submission").text != "1":
            fail("submission number " + driver.find_element(By.ID, "submission").text)
        if driver.find_element(By.ID, "team").text != "RK3A":
            fail("team " + driver.find_element(By.ID, "team").text)
        if driver.find_element(By.ID, "sha256").text != sha:
            fail("SHA-256 " + driver.find_element(By.ID, "sha256").text + " is not " + sha)
        if "latest submission" not in driver.page_source:
            fail("the page does not say that the latest submission counts")
        if screenshot:
            driver.save_screenshot(screenshot)

        # A Cabrillo log from another program: the importer's findings, then check's, and a receipt.
        cabrillo = os.path.join(work, "rk3b.cbr")
        cbr = ("START-OF-LOG: 3.0\r\nCALLSIGN: RK3B\r\nCLAIMED-SCORE: 2\r\n"
               "QSO: 7000 CW 2027-01-02 1000 RK3B 000001 RK3A 000001\r\n"
               "QSO: 7000 CW 2027-01-02 1003 RK3B 001002 UA3ABC 000007\r\n"
               "END-OF-LOG:\r\n").encode()
        with open(cabrillo, "wb") as f:
            f.write(cbr)
        driver.get(url)
        driver.find_element(By.ID, "report").send_keys(cabrillo)
        driver.find_element(By.ID, "send").click()
        WebDriverWait(driver, 30).until(expected_conditions.presence_of_element_located((By.ID, "receipt")))
        findings = driver.find_element(By.ID, "findings").text
        for line in ('RK3B.cbr:5: error: refused: Call "UA3ABC" does not fit the log\'s 4-character Call field',
                     "RK3B.log:2: error: "):
            if line not in findings:
                fail("the Cabrillo upload's findings lack " + line + ":\n" + findings)
        if driver.find_element(By.ID, "team").text != "RK3B":
            fail("Cabrillo team " + driver.find_element(By.ID, "team").text)
        if driver.find_element(By.ID, "submission").text != "2":
            fail("Cabrillo submission number " + driver.find_element(By.ID, "submission").text)
        if driver.find_element(By.ID, "sha256").text != hashlib.sha256(cbr).hexdigest():
            fail("the Cabrillo receipt names another file: " + driver.find_element(By.ID, "sha256").text)
        with open(os.path.join(work, "data", "files", hashlib.sha256(cbr).hexdigest() + ".log"), "rb") as f:
            if f.read() != cbr:
                fail("the stored file is not the Cabrillo log sent")
        current = subprocess.run([binary, "show", os.path.join(work, "data", "current", "RK3B.log")],
                                 capture_output=True, text=True, env=english_env()).stdout
        if "RK3A  000001    000001" not in current:
            fail("current/RK3B.log is not the imported report:\n" + current)

        # A file that is no report is refused, with the reason, in the browser too.
        driver.get(url)
        driver.find_element(By.ID, "report").send_keys(os.path.join(work, "bad.log"))
        driver.find_element(By.ID, "send").click()
        WebDriverWait(driver, 30).until(expected_conditions.presence_of_element_located((By.ID, "reason")))
        if "This file is not a report of the program." not in driver.find_element(By.ID, "reason").text:
            fail("refusal without its reason: " + driver.find_element(By.ID, "reason").text)
        print("ok: the browser uploaded RK3A.log and rk3b.cbr and read their findings and receipts")
    finally:
        if driver:
            driver.quit()
        if server:
            stop_server(server)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
