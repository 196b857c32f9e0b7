#!/usr/bin/env python3
"""The log robot in a real browser that asks for Russian, then for English (Chromium's Accept-Language from
its language preference; the robot started with no --lang): the team's page, a receipt with check's
findings, a refusal, the received page and the judges' page come in the browser's language, each page
fits a desktop's and a phone's width, and the link to the other language switches the page.

usage: browser_language.py LOGBOOK_REPORT SERVE_FIXTURE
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
from browser_flows import fits  # noqa: E402

# What each page says in each language: (the page, the element's id or a tag, the text it holds).
WORDS = {
    "ru": {"home": "Отправить отчёт", "other": "English",
           "findings": "RK3A.log:2: ошибка: разрыв эстафеты: переданный номер 001099 должен быть 001002",
           "summary": "Проверка: 2 ошибки, 2 предупреждения",
           "reason": "Этот файл — не отчёт программы.", "received": "Полученные отчёты (1)",
           "judges": "Команды (1)", "judge-now": "Судить сейчас"},
    "en": {"home": "Send the report", "other": "Русский",
           "findings": "RK3A.log:2: error: relay chain broken: Sent 001099 should be 001002",
           "summary": "Check: 2 errors, 2 warnings",
           "reason": "This file is not a report of the program.", "received": "Logs received (1)",
           "judges": "Teams (1)", "judge-now": "Judge now"},
}


def page_lang(driver):
    return driver.find_element(By.TAG_NAME, "html").get_attribute("lang")


def visit(binary, fixture, lang, phone):
    size = "390x844" if phone else "1366x768"
    words = WORDS[lang]
    work = tempfile.mkdtemp(prefix="logbook-serve-language-")
    server = driver = None
    try:
        subprocess.run([fixture, work], check=True)
        password = os.path.join(work, "pw")
        with open(password, "w") as f:
            f.write("s3cret\n")
        server, url, _ = start_server(binary, os.path.join(work, "data"), "--judge-password-file", password)
        driver = browser("1366,768", phone=phone, lang=lang)
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setExtraHTTPHeaders", {
            "headers": {"Authorization": "Basic " + base64.b64encode(b"judge:s3cret").decode()}})
        driver.set_page_load_timeout(30)
        wait = WebDriverWait(driver, 30)
        where = "%s at %s" % (lang, size)

        def expect(page, what, shown):
            if page_lang(driver) != lang:
                fail("%s, %s: the page's language is %r" % (where, page, page_lang(driver)))
            if what not in shown:
                fail("%s, %s: %r not in:\n%s" % (where, page, what, shown))
            fits(driver, "%s, %s" % (where, page), size, None, page)

        driver.get(url)
        expect("the team's page", words["home"], driver.find_element(By.ID, "send").text)
        expect("the team's page", words["other"], driver.find_element(By.ID, "other-language").text)

        driver.find_element(By.ID, "report").send_keys(os.path.join(work, "RK3A.log"))
        driver.find_element(By.ID, "send").click()
        wait.until(expected_conditions.presence_of_element_located((By.ID, "receipt")))
        expect("the receipt", words["findings"], driver.find_element(By.ID, "findings").text)
        expect("the receipt", words["summary"], driver.find_element(By.TAG_NAME, "body").text)

        driver.get(url)
        driver.find_element(By.ID, "report").send_keys(os.path.join(work, "bad.log"))
        driver.find_element(By.ID, "send").click()
        wait.until(expected_conditions.presence_of_element_located((By.ID, "reason")))
        expect("the refusal", words["reason"], driver.find_element(By.ID, "reason").text)

        driver.get(url + "received")
        expect("the received page", words["received"], driver.find_element(By.TAG_NAME, "body").text)

        driver.get(url + "judge/")
        wait.until(expected_conditions.presence_of_element_located((By.ID, "judge-now")))
        expect("the judges' page", words["judges"], driver.find_element(By.TAG_NAME, "body").text)
        expect("the judges' page", words["judge-now"], driver.find_element(By.ID, "judge-now").text)

        # The link to the other language gives the same page in it.
        driver.find_element(By.ID, "other-language").click()
        wait.until(lambda d: page_lang(d) != lang)
        other = "en" if lang == "ru" else "ru"
        if page_lang(driver) != other or WORDS[other]["judges"] not in driver.find_element(By.TAG_NAME, "body").text:
            fail("%s: the other language's link gave:\n%s" % (where, driver.page_source[:2000]))
    finally:
        if driver:
            driver.quit()
        if server:
            stop_server(server)
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    binary, fixture = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for lang in ("ru", "en"):
        for phone in (False, True):
            visit(binary, fixture, lang, phone)
    print("ok: the robot's pages in Russian and in English, as the browser asked, on a desktop and a phone")


if __name__ == "__main__":
    main()
