// The browser build in headless Chromium on a phone-sized touch screen: the page loads, a
// tap starts the program, it draws, and two thumbs wash the first mission's dirt.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { buildDir, centre, Fingers, launch, phone, serveBuild, waitFor } from './browser.mjs';
import { decodePng, pictureStats } from './png.mjs';

const trace = '/tmp/trace.jsonl';
let browser, server, why;

before(async () => {
  if (!existsSync(path.join(buildDir, 'jetwash.wasm'))) {
    why = `no browser build in ${buildDir} (run scripts/web)`;
    return;
  }
  const started = await launch();
  if (started.why) {
    why = started.why;
    console.log(`browser test skipped: ${why}`);
    return;
  }
  browser = started;
  server = await serveBuild();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A tab on the page with this query, past the tap that starts the program. Each test has
// its own browser context: its own IndexedDB, so saves never leak between tests.
async function openGame(query, context) {
  const page = await context.newPage();
  await page.emulate({ viewport: phone, userAgent: await browser.browser.userAgent() });
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('requestfailed', (r) => problems.push(`${r.url()}: ${r.failure()?.errorText}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`${r.url()}: HTTP ${r.status()}`);
  });
  const cdp = await page.createCDPSession();
  const fingers = new Fingers(cdp);
  const t0 = Date.now();
  await page.goto(server.url + query, { waitUntil: 'load' });
  const loadedMs = await tapToStart(page, fingers, t0);
  return { page, fingers, problems, loadedMs, t0 };
}

// Waits for the start button, taps it with a finger, and waits for the first frame; the
// milliseconds from `t0` until the button showed.
async function tapToStart(page, fingers, t0) {
  const loadedMs = await pressStart(page, fingers, t0);
  await waitFor(page, 'the first frame', () => window.jetwash.started && (window.jetwash.state() || {}).frames > 0);
  return loadedMs;
}

async function pressStart(page, fingers, t0) {
  await waitFor(page, 'the start button', () => window.jetwash && window.jetwash.loaded, null, 120000);
  const loadedMs = Date.now() - t0;
  const button = await page.$eval('#start', (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const c = centre(button);
  await fingers.tap(0, c.x, c.y);
  return loadedMs;
}

// The screen's picture in numbers; also written to $JW_WEB_SHOTS/NAME.png when that is set.
async function screenshotStats(page, name) {
  const png = Buffer.from(await page.screenshot({ type: 'png' }));
  if (process.env.JW_WEB_SHOTS) writeFileSync(path.join(process.env.JW_WEB_SHOTS, `${name}.png`), png);
  return pictureStats(decodePng(png));
}

function events(page, name) {
  return page.evaluate((file, n) => window.jetwash.trace(file).filter((e) => e.event === n), trace, name);
}

// Game seconds, waited out on the program's own clock.
async function waitGameSeconds(page, seconds) {
  const from = (await page.evaluate(() => window.jetwash.state())).time;
  await waitFor(page, `${seconds} s of game time`, (until) => window.jetwash.state().time >= until, from + seconds, 120000);
}

// One thumb pushes the stick forward, so the player walks up to the object and the jet's
// spot moves over it, while the other holds the spray for three seconds of game time. The
// dirt must fall and never come back.
async function washWithTwoThumbs(page, fingers, shotName) {
  const knob = await page.evaluate(() => window.jetwash.find('Knob'));
  const spray = await page.evaluate(() => window.jetwash.find('SprayButton'));
  assert.ok(knob && spray, 'the stick and the spray button are on screen');
  const stick = centre(knob), nozzle = centre(spray);
  assert.ok(stick.x < phone.width / 2 && nozzle.x > phone.width / 2, 'stick on the left, spray on the right');

  const before = await events(page, 'progress');
  const base = await page.evaluate(() => window.jetwash.find('JoystickBase'));
  await fingers.press(1, stick.x, stick.y);
  await fingers.move(1, stick.x, stick.y - base.height / 2);
  await fingers.press(2, nozzle.x, nozzle.y);
  await waitGameSeconds(page, 3);
  await screenshotStats(page, shotName);
  await fingers.lift(2);
  await fingers.lift(1);

  const progress = (await events(page, 'progress')).slice(before.length).map((e) => e.remaining);
  assert.ok(progress.length > 0, 'the remaining dirt changed while spraying');
  assert.ok(progress.at(-1) < 100, `the dirt fell (${progress.join(', ')})`);
  for (let i = 1; i < progress.length; i++) assert.ok(progress[i] <= progress[i - 1], 'dirt never comes back');
}

// Taps the first active object whose path ends with `path` (as scripts name them), once it
// has stopped moving (panels pop in by scaling up from nothing).
async function tapObject(page, fingers, path) {
  let last = null;
  for (const end = Date.now() + 20000; ; ) {
    const rect = await page.evaluate((p) => window.jetwash.find(p), path);
    if (rect && rect.width > 0 && JSON.stringify(rect) === JSON.stringify(last)) {
      const c = centre(rect);
      await fingers.tap(0, c.x, c.y);
      return;
    }
    if (Date.now() > end) throw new Error(`${path} never settled on screen (${JSON.stringify(rect)})`);
    last = rect;
    await new Promise((r) => setTimeout(r, 150));
  }
}

// The index of the first `event` after index `from` that `match` accepts, once it is there.
async function waitEvent(page, what, from, event, fields = {}) {
  return waitFor(page, what, ([file, start, name, want]) => {
    const all = window.jetwash.trace(file);
    for (let i = start; i < all.length; i++)
      if (all[i].event === name && Object.entries(want).every(([k, v]) => all[i][k] === v)) return i + 1;
    return 0;
  }, [trace, from, event, fields], 60000);
}

// Whatever opens a mission before play (the guide's masks, the free-trial offer) is passed
// as a player would: a tap outside the guide's hole, the offer declined.
async function passTheOpening(page, fingers) {
  // Two places to tap beside the guide's hole: when one is inside it, the other is not.
  const beside = [[0.5, 0.42], [0.08, 0.45]];
  for (let n = 0, end = Date.now() + 60000; Date.now() < end; n++) {
    const guide = await page.evaluate(() => window.jetwash.find('RectGuide(Clone)') || window.jetwash.find('CircleGuide(Clone)'));
    const offer = await page.evaluate(() => window.jetwash.find('FreeUsePanel(Clone)/Mask'));
    const [bx, by] = beside[n % beside.length];
    if (guide) await fingers.tap(0, phone.width * bx, phone.height * by);
    else if (offer) await tapObject(page, fingers, 'FreeUsePanel(Clone)/Mask');
    else if (await page.evaluate(() => window.jetwash.find('SprayButton'))) return;
    await waitGameSeconds(page, 0.5);
  }
  throw new Error('the mission never became playable');
}

describe('browser build', () => {
  test('mission 0: the page draws it, and two thumbs walk and wash the dirt off', async (t) => {
    if (why) return t.skip(why);
    const context = await browser.browser.createBrowserContext();
    const { page, fingers, problems, loadedMs } = await openGame(`?mission=0&seed=7&trace=${trace}`, context);
    console.log(`page ready for the tap after ${loadedMs} ms`);

    const state = await page.evaluate(() => window.jetwash.state());
    assert.deepEqual(state.screen, [phone.width * phone.deviceScaleFactor, phone.height * phone.deviceScaleFactor],
      'the canvas draws at the device pixel ratio');
    await waitFor(page, 'the mission scene', (file) => window.jetwash.trace(file).some((e) => e.event === 'scene_loaded' && e.scene === 'Main'), trace);
    await waitGameSeconds(page, 0.5);

    const shot = await screenshotStats(page, 'mission-0');
    assert.ok(shot.colours > 50 && shot.spread > 8, `the frame shows a picture (${JSON.stringify(shot)})`);

    await washWithTwoThumbs(page, fingers, 'mission-0-spraying');
    assert.deepEqual(problems, [], 'no errors in the page');
    assert.deepEqual(await events(page, 'error'), [], 'no errors in the log');

    // Sound plays after the tap, stops while the page is in the background and comes back.
    await waitFor(page, 'sound to run', () => window.Module.SDL2.audioContext.state === 'running');
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitFor(page, 'sound to stop in the background', () => window.Module.SDL2.audioContext.state === 'suspended');
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitFor(page, 'sound back with the page', () => window.Module.SDL2.audioContext.state === 'running');

    // Turning the phone (here: a smaller screen) resizes the drawing at the same ratio.
    await page.setViewport({ ...phone, width: 740, height: 360 });
    await waitFor(page, 'the canvas to follow the new size', () => {
      const s = window.jetwash.state().screen;
      return s[0] === 1480 && s[1] === 720;
    });
    await context.close();
  });

  test('a new player: health screen, privacy, free coins, shop, mission list, mission 0 with two thumbs; a reload keeps coins and consent', async (t) => {
    if (why) return t.skip(why);
    const context = await browser.browser.createBrowserContext();
    const { page, fingers, problems, loadedMs } = await openGame(`?seed=3&trace=${trace}`, context);
    const tapped = Date.now();
    await waitEvent(page, 'the health screen', 0, 'scene_loaded', { scene: 'Health' });
    let at = await waitEvent(page, 'the main menu', 0, 'panel_state', { state: 'MainMenu' });
    console.log(`main menu ${Date.now() - tapped} ms after the tap (the start button showed ${loadedMs} ms after the page was asked for)`);

    // A first run asks for consent over the main menu.
    await waitFor(page, 'the privacy terms', () => window.jetwash.find('Buttons/AgreeButton'));
    await waitGameSeconds(page, 0.5);
    const menu = await screenshotStats(page, 'main-menu');
    assert.ok(menu.colours > 50 && menu.spread > 8, `the menu shows a picture (${JSON.stringify(menu)})`);
    await tapObject(page, fingers, 'Buttons/AgreeButton');
    at = await waitEvent(page, 'consent stored', at, 'prefs_write', { key: 'KEY_AGREEPRIVACY', value: 1 });

    // Free coins: the browser's host grants the video's reward at once.
    const before = (await page.evaluate(() => window.jetwash.find('CoinButton/Text'))).text;
    await tapObject(page, fingers, 'CoinButton');
    await tapObject(page, fingers, 'TipPanel/Panel/Buttons/Button2');
    at = await waitEvent(page, 'the reward', at, 'coins');
    const balance = (await events(page, 'coins')).at(-1).balance;
    const coins = await waitFor(page, 'the money bar', (want) => {
      const t = window.jetwash.find('CoinButton/Text');
      return t && t.text === want && t.text;
    }, `￥${balance}`);
    assert.notEqual(coins, before);

    // Shop, gun 0, mission list, mission 0.
    await tapObject(page, fingers, 'StartPanel/StartButton');
    at = await waitEvent(page, 'the shop', at, 'panel_state', { state: 'Store' });
    await tapObject(page, fingers, 'Equips/Gun0');
    await tapObject(page, fingers, 'SelectEquipPanel/EquipButton');
    at = await waitEvent(page, 'the mission list', at, 'panel_state', { state: 'LevelSelections' });
    await waitGameSeconds(page, 1);  // the missions pop in
    await tapObject(page, fingers, 'SelectMissionPanel/PlayButton');
    at = await waitEvent(page, 'mission 0', at, 'scene_loaded', { scene: 'Main' });
    await passTheOpening(page, fingers);
    await washWithTwoThumbs(page, fingers, 'menus-mission-0');
    assert.deepEqual(problems, [], 'no errors in the page');
    assert.deepEqual(await events(page, 'error'), [], 'no errors in the log');

    // Everything stored is in IndexedDB; a reload brings back the coins and the consent.
    await waitFor(page, 'the saves written through', () => window.jetwash.saves.done > 0 && !window.jetwash.saves.syncing);
    await page.reload({ waitUntil: 'load' });
    await tapToStart(page, fingers, Date.now());
    await waitEvent(page, 'the main menu again', 0, 'panel_state', { state: 'MainMenu' });
    await waitGameSeconds(page, 1);
    assert.equal(await page.evaluate(() => window.jetwash.find('Buttons/AgreeButton')), null, 'consent is not asked again');
    assert.equal((await page.evaluate(() => window.jetwash.find('CoinButton/Text'))).text, coins, 'the coins are still there');
    await context.close();
  });

  test('a bad word in the query stops the program with its reason on the page', async (t) => {
    if (why) return t.skip(why);
    const context = await browser.browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({ viewport: phone, userAgent: await browser.browser.userAgent() });
    const fingers = new Fingers(await page.createCDPSession());
    await page.goto(`${server.url}?mission=9`, { waitUntil: 'load' });
    await pressStart(page, fingers, Date.now());
    assert.equal(await waitFor(page, 'the program to stop', () => window.jetwash.exitStatus), 2);
    const shown = await page.$eval('#status', (e) => e.textContent);
    assert.match(shown, /^无法启动：.*--mission/, shown);
    assert.ok(await page.$eval('#cover', (e) => getComputedStyle(e).display !== 'none'), 'the reason is on screen');
    await context.close();
  });

  test('a phone held upright is asked to turn sideways; sideways the game has the screen', async (t) => {
    if (why) return t.skip(why);
    const context = await browser.browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({ viewport: { ...phone, width: phone.height, height: phone.width, isLandscape: false }, userAgent: await browser.browser.userAgent() });
    await page.goto(server.url, { waitUntil: 'load' });
    const hint = () => page.$eval('#rotate', (e) => [getComputedStyle(e).display, e.textContent]);
    assert.deepEqual(await hint(), ['flex', '请把手机横过来']);
    await page.setViewport(phone);
    assert.equal((await hint())[0], 'none');
    const canvas = await page.$eval('#canvas', (c) => [c.clientWidth, c.clientHeight]);
    assert.deepEqual(canvas, [phone.width, phone.height], 'the canvas fills the screen');
    await context.close();
  });

  test('the save folder comes back from IndexedDB after a reload', async (t) => {
    if (why) return t.skip(why);
    const context = await browser.browser.createBrowserContext();
    const { page, fingers } = await openGame(`?mission=0&trace=${trace}`, context);
    assert.deepEqual(await page.evaluate(() => window.jetwash.saves.restored), [], 'a new visitor has no saves');
    // The first mission is opened (and stored) at start; that commit is carried over.
    await waitFor(page, 'a save written through to IndexedDB', () => window.jetwash.saves.done > 0 && !window.jetwash.saves.syncing);
    assert.equal(await page.evaluate(() => window.jetwash.saves.failed), 0);

    await page.reload({ waitUntil: 'load' });
    await tapToStart(page, fingers, Date.now());
    const restored = await page.evaluate(() => window.jetwash.saves.restored);
    assert.ok(restored.includes('prefs.sqlite3'), `the store came back (${restored.join(', ')})`);
    const logs = (await events(page, 'log')).map((e) => e.text);
    assert.ok(!logs.some((l) => /damaged|set aside|fresh/i.test(l)), `the store opened as it was (${logs.join(' | ')})`);
    await context.close();
  });
});
