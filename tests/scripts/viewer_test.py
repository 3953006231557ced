#!/usr/bin/env python3
"""varno serve's viewer in a real browser: Debian's chromium, headless, driven
over its DevTools pipe, loads the page from a running server (127.0.0.1, a free
port) and is used as a person uses it: a storm day, the values under the
pointer, a drag that zooms, a double-click that goes back, a year. The pictures
go to OUT_DIR (storm-day.png, zoomed.png, year.png, hour.png) to be looked at.

viewer_test.py VARNO MAKE_VOLUME OUT_DIR
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


class Browser:
    """Chromium over --remote-debugging-pipe: JSON messages ending in NUL."""

    def __init__(self, profile):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        chrome = shutil.which("chromium") or shutil.which("chromium-browser")
        if not chrome:
            raise SystemExit("chromium is not installed (apt-get install chromium)")
        args = [chrome, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--hide-scrollbars", "--remote-debugging-pipe", "--user-data-dir=" + profile]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")   # chromium will not start as root without it

        def fds():
            os.dup2(to_chrome_r, 3)
            os.dup2(from_chrome_w, 4)

        self.proc = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=fds,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.buffer = b""
        self.next_id = 0
        self.session = None
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": 1400, "height": 1050, "deviceScaleFactor": 1, "mobile": False})

    def _read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_chrome, 1 << 16)
            if not chunk:
                raise RuntimeError("chromium went away")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session:
            message["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(method + ": " + json.dumps(reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def value(self, expression):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in r:
            raise RuntimeError(expression + ": " + json.dumps(r["exceptionDetails"]))
        return r["result"].get("value")

    def wait(self, expression, what, seconds=30):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.value(expression):
                return
            time.sleep(0.05)
        raise AssertionError("waited in vain for " + what + "; status: " +
                             str(self.value("document.getElementById('status').textContent")))

    def mouse(self, kind, x, y, clicks=1):
        self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                "buttons": 1 if kind != "mouseReleased" else 0,
                                                "clickCount": clicks})

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def problems(self):
        """Exceptions, console errors and refused loads seen so far."""
        out = []
        for e in self.events:
            m, p = e.get("method"), e.get("params", {})
            if m == "Runtime.exceptionThrown":
                out.append("exception: " + json.dumps(p["exceptionDetails"])[:300])
            elif m == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
                out.append("console: " + json.dumps(p.get("args"))[:300])
            elif m == "Log.entryAdded" and p["entry"].get("level") == "error":
                out.append("log: " + p["entry"].get("text", "")[:300])
        return out

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        self.proc.wait(timeout=30)


LOADED = "/values a panel|lowest and highest/.test(document.getElementById('status').textContent)"
STATUS = "document.getElementById('status').textContent"


def main():
    varno, make_volume, out_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="varno-viewer-")
    server = None
    browser = None
    checks = 0
    try:
        volume = os.path.join(work, "volume")
        subprocess.run([make_volume, "--out", volume, "--years", "1988,1989", "--observatories", "BOU,HON"],
                       check=True, stdout=subprocess.DEVNULL)
        server = subprocess.Popen([varno, "serve", volume, "--listen", "127.0.0.1:0", "--quiet"],
                                  stdout=subprocess.PIPE, text=True)
        base = server.stdout.readline().split()[1].rstrip("/")
        assert base.startswith("http://127.0.0.1:"), base
        browser = Browser(os.path.join(work, "profile"))

        def show(query):
            browser.call("Page.navigate", {"url": base + "/?" + query})
            browser.wait("document.readyState === 'complete' && " + LOADED, query)
            time.sleep(0.3)   # the panels' first paint after the data came

        # The storm day: every minute, K-indices under the panels.
        show("obs=BOU&values=PT1M&start=1989-03-13T00:00:00Z&stop=1989-03-14T00:00:00Z")
        assert "1440 values a panel" in browser.value(STATUS), browser.value(STATUS)
        checks += 1
        browser.screenshot(os.path.join(out_dir, "storm-day.png"))
        box = browser.value("(() => { const r = document.querySelector('#panel-0 canvas').getBoundingClientRect();"
                            " return [r.left, r.top, r.width, r.height]; })()")
        left, top, width, height = box
        # The plot area starts after the value axis (64 px and its label).
        x0 = left + 90
        plot = width - 90 - 10

        # Values under the pointer: at noon, every element and the K.
        browser.mouse("mouseMoved", x0 + plot * 0.5, top + height / 2)
        browser.wait("document.getElementById('legend').textContent.includes('1989-03-13 1')", "the legend")
        legend = browser.value("document.getElementById('legend').textContent")
        for part in (" H ", " D ", " Z ", " F ", " K 7", "Ak "):
            assert part in legend, (part, legend)
        checks += 1

        # Drag from 06:00 to 12:00: that range, with every minute of it.
        before = browser.value("location.search")
        browser.mouse("mousePressed", x0 + plot * 0.25, top + height / 2)
        for i in range(1, 11):
            browser.mouse("mouseMoved", x0 + plot * (0.25 + 0.025 * i), top + height / 2)
        browser.mouse("mouseReleased", x0 + plot * 0.5, top + height / 2)
        browser.wait("location.search !== " + json.dumps(before) + " && " + LOADED +
                     " && !document.getElementById('status').textContent.includes('1440')", "the zoom")
        search = browser.value("location.search")
        assert "start=1989-03-13T0" in search and "stop=1989-03-13T1" in search, search
        minutes = int(browser.value(STATUS).split(": ")[-1].split()[0])
        assert 300 <= minutes <= 420, browser.value(STATUS)
        checks += 1
        time.sleep(0.3)
        browser.screenshot(os.path.join(out_dir, "zoomed.png"))

        # A double-click goes back to the day.
        browser.mouse("mousePressed", x0 + plot * 0.5, top + height / 2, 1)
        browser.mouse("mouseReleased", x0 + plot * 0.5, top + height / 2, 1)
        browser.mouse("mousePressed", x0 + plot * 0.5, top + height / 2, 2)
        browser.mouse("mouseReleased", x0 + plot * 0.5, top + height / 2, 2)
        browser.wait("location.search === " + json.dumps(before) + " && " + LOADED, "going back")
        assert "1440 values a panel" in browser.value(STATUS), browser.value(STATUS)
        checks += 1

        # A whole year: the extremes of short stretches, the storms kept.
        show("obs=BOU&values=PT1M&start=1989-01-01T00:00:00Z&stop=1990-01-01T00:00:00Z")
        assert "lowest and highest" in browser.value(STATUS), browser.value(STATUS)
        checks += 1
        browser.screenshot(os.path.join(out_dir, "year.png"))

        # An hour of a storm, and a station whose records are XYZF.
        show("obs=BOU&values=PT1M&start=1989-03-13T06:00:00Z&stop=1989-03-13T07:00:00Z")
        assert "60 values a panel" in browser.value(STATUS), browser.value(STATUS)
        browser.screenshot(os.path.join(out_dir, "hour.png"))
        show("obs=HON&values=PT1H&start=1989-03-01T00:00:00Z&stop=1989-04-01T00:00:00Z")
        labels = browser.value("[...document.querySelectorAll('.dygraph-ylabel')].map(e => e.textContent).join(' ')")
        assert labels.startswith("X (nT) Y (nT) Z (nT) F (nT)"), labels
        checks += 1

        # HON's records turn XYZF with 1989: a range across it shows the
        # elements that cover most of it and names the others.
        show("obs=HON&values=PT1H&start=1988-12-01T00:00:00Z&stop=1989-03-01T00:00:00Z")
        assert "1988-12-01 to 1988-12-31 were recorded as HDZF" in browser.value(STATUS), browser.value(STATUS)
        labels = browser.value("[...document.querySelectorAll('.dygraph-ylabel')].map(e => e.textContent).join(' ')")
        assert labels.startswith("X (nT) Y (nT)"), labels
        time.sleep(0.3)
        browser.screenshot(os.path.join(out_dir, "elements-change.png"))
        checks += 1

        # The download links name the shown days.
        link = browser.value("document.getElementById('dl-iaga').getAttribute('href')")
        assert "dataset=hon%2Fdefinitive%2FPT1H%2Fxyzf" in link and "format=iaga2002" in link, link
        checks += 1

        problems = browser.problems()
        assert not problems, f"{len(problems)} problems in the page: " + "\n".join(problems[:5])
        checks += 1
        print(f"{checks} passed, 0 failed (pictures in {out_dir})")
        return 0
    except AssertionError as e:
        print(f"{checks} passed, 1 failed: {e}")
        return 1
    finally:
        if browser:
            browser.close()
        if server:
            server.terminate()
            server.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
