// Headless Chromium (Debian's, driven by puppeteer-core) on a phone-sized touch screen, the
// browser build served from this machine, and fingers that reach the program as a phone's
// touches do.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { startServer } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const buildDir = path.resolve(process.env.JW_WEB_BUILD || path.join(here, '..', '..', 'build-web'));

// A phone held sideways: 844 x 390 CSS pixels at two canvas pixels each.
export const phone = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };

export function findChromium() {
  if (process.env.JW_CHROMIUM) return process.env.JW_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// The browser, or the reason it cannot start (the test then skips with that one line).
export async function launch() {
  const executablePath = findChromium();
  if (!executablePath || !existsSync(executablePath))
    return { why: 'no Chromium found (install Debian\'s chromium or set JW_CHROMIUM)' };
  const profile = mkdtempSync(path.join(os.tmpdir(), 'jw-chromium-'));
  const args = [
    '--headless=new',
    // WebGL 2 on the CPU: ANGLE over SwiftShader.
    '--use-gl=angle',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist',
    // Nothing reaches outside this machine.
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
  ];
  // Chromium's sandbox will not run as root; users' machines keep it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  try {
    const browser = await puppeteer.launch({
      executablePath,
      headless: true,
      args,
      userDataDir: profile,
      defaultViewport: phone,
      protocolTimeout: 120000,
    });
    return { browser, close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); } };
  } catch (e) {
    rmSync(profile, { recursive: true, force: true });
    return { why: `Chromium (${executablePath}) did not start: ${String(e.message).split('\n')[0]}` };
  }
}

export async function serveBuild() {
  const server = await startServer(buildDir, 0);
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

// Waits until `fn` (run in the page) gives something truthy; fails with `what` after `ms`.
export async function waitFor(page, what, fn, arg, ms = 60000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    last = await page.evaluate(fn, arg);
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Fingers on the touch screen, each with its own id. Chromium works out which finger went
// down, moved or lifted from the list of fingers that are down.
export class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }
  async send(type) {
    const touchPoints = [...this.down].map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 6, radiusY: 6, force: 1 }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async press(id, x, y) {
    this.down.set(id, { x, y });
    await this.send('touchStart');
  }
  async move(id, x, y) {
    this.down.set(id, { x, y });
    await this.send('touchMove');
  }
  async lift(id) {
    this.down.delete(id);
    await this.send(this.down.size ? 'touchMove' : 'touchEnd');
  }
  async tap(id, x, y) {
    await this.press(id, x, y);
    await this.lift(id);
  }
}

export function centre(rect) {
  return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
}
