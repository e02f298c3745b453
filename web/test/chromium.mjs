// Headless Chromium for the page's tests and benches: the one on PATH, or
// CHROMIUM, started by Playwright (headless, with a new empty profile and,
// for every user, --no-sandbox) and kept off the network. And, for the
// benches, how long the page's thread is held.
import { execFileSync } from "node:child_process";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  assert.fail("no chromium on PATH (apt-get install chromium), nor CHROMIUM set");
}

export function launchChromium() {
  return chromium.launch({
    executablePath: findChromium(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}

// From watchThread on, the browser's long tasks (those that held the page's
// thread more than 50 ms, each task on its own) and a 10 ms timer that
// fires late (which also counts tasks run back to back before it) tell how
// long the thread was held; longestHold says both, and stops them.
export function watchThread(page) {
  return page.evaluate(() => {
    window.longest = 0;
    window.longTask = 0;
    window.tasks = new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longTask = Math.max(window.longTask, e.duration);
    });
    window.tasks.observe({ type: "longtask" });
    let last = performance.now();
    window.beat = setInterval(() => {
      const now = performance.now();
      window.longest = Math.max(window.longest, now - last);
      last = now;
    }, 10);
  });
}

export async function longestHold(page) {
  const [timer, task] = await page.evaluate(async () => {
    // Long tasks are reported after they end.
    await new Promise((r) => setTimeout(r, 20));
    clearInterval(window.beat);
    window.tasks.disconnect();
    return [window.longest, window.longTask];
  });
  return `${task.toFixed(0)} ms (a late timer: ${timer.toFixed(0)} ms)`;
}
