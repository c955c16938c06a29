// The web build played in Debian's Chromium, as a phone would show it: a 390 × 844
// viewport at device pixel ratio 3 with touch, WebGL 2 on SwiftShader. Each test
// starts from empty storage in a browser context of its own. The figures
// (transfer size, first frame, from the service worker too, frame time) are written
// to FIGURES_FILE for scripts/web to print; the level's picture, the one after a lost
// context came back and the phone with a notch, upright and turned, go to SHOTS_DIR.
//
// node --test tests/web/browser.test.mjs   (WEB_DIR: the built page, default build-web)
import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

import { serve } from "./serve.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const webDir = resolve(process.env.WEB_DIR ?? join(root, "build-web"));
const shotsDir = resolve(process.env.SHOTS_DIR ?? join(webDir, "screenshots"));
const figuresFile = process.env.FIGURES_FILE;
// The native build, whose autopilot earns the coins the upgrade tests spend (scripts/web test builds it).
const nativeDir = resolve(process.env.NATIVE_DIR ?? join(root, "build"));
const kViewport = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Two autopiloted levels take about a minute of game time; a software rasteriser may draw slower.
const kLevelsTimeout = 600_000;
const kTimeout = 120_000;

let server, base, browser;
const figures = {};
// Closed after each test, passed or failed, so that no game goes on playing into the next.
const contexts = [];

before(async () => {
  server = await serve(webDir);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--disable-background-timer-throttling"],
  });
});

afterEach(async () => {
  for (const context of contexts.splice(0)) await context.close().catch(() => {});
});

after(async () => {
  await browser?.close();
  server?.close();
  if (figuresFile) writeFileSync(figuresFile, JSON.stringify(figures, null, 1) + "\n");
});

// A page in fresh storage whose console lines are kept.
async function openPage(context = null) {
  if (!context) {
    context = await browser.createBrowserContext();
    contexts.push(context);
  }
  const page = await context.newPage();
  await page.setViewport(kViewport);
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  const waitFor = async (predicate, what, timeout = kTimeout) => {
    const start = Date.now();
    while (Date.now() - start < timeout) {
      const found = lines.find(predicate);
      if (found) return found;
      const failed = lines.find((l) => l.startsWith("pageerror") || l.startsWith("snakedash: stopped"));
      if (failed) throw new Error(`${what}: ${failed}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error(`no ${what} in ${timeout} ms; the last lines:\n${lines.slice(-15).join("\n")}`);
  };
  const waitForLine = (text, timeout) => waitFor((l) => l === text, `"${text}"`, timeout);
  const waitForEvent = (name, timeout) =>
    waitFor((l) => l.startsWith("analytics: ") && JSON.parse(l.slice(11)).name === name, `event ${name}`, timeout);
  return { context, page, lines, waitFor, waitForLine, waitForEvent };
}

// A finger put down in the lower half and dragged sideways, as a player starts a level.
async function drag(page) {
  await page.touchscreen.touchStart(195, 600);
  for (let x = 200; x <= 290; x += 10) {
    await page.touchscreen.touchMove(x, 600);
    await new Promise((r) => setTimeout(r, 30));
  }
  await page.touchscreen.touchEnd();
}

// What a screenshot shows, read back through a 2D canvas in the browser itself.
async function describeScreenshot(context, png) {
  const page = await context.newPage();
  const result = await page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const pixels = g.getImageData(0, 0, image.width, image.height).data;
    const colours = new Set();
    let track = 0, samples = 0;
    for (let y = 0; y < image.height; y += 8) {
      for (let x = 0; x < image.width; x += 8) {
        const i = (y * image.width + x) * 4;
        const [r, gr, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
        colours.add((r >> 3) << 10 | (gr >> 3) << 5 | (b >> 3));
        // The track: a pale greyish green, green highest, blue lowest.
        if (gr > 190 && r > 170 && b > 150 && gr >= r && r >= b && gr - b < 60) ++track;
        ++samples;
      }
    }
    return { width: image.width, height: image.height, colours: colours.size, track: track / samples };
  }, Buffer.from(png).toString("base64"));
  await page.close();
  return result;
}

test("the page fills the phone's screen at its pixel ratio, turned too; the splash scene loads a level, and a touch drag starts it", async () => {
  const p = await openPage();
  await p.page.goto(base);
  await p.waitForLine("scene: Level1");
  const scenes = p.lines.filter((l) => l.startsWith("scene: "));
  assert.deepEqual(scenes, ["scene: Splash", "scene: Level1"]);
  const canvas = await p.page.$eval("#canvas", (c) => [c.width, c.height, c.clientWidth, c.clientHeight]);
  assert.deepEqual(canvas, [1170, 2532, 390, 844]);

  await drag(p.page);
  await p.waitForEvent("Level_Started_1");
  assert.ok(p.lines.includes("Current_Level 1"));

  // Turned on its side, the canvas takes the new shape at the same pixel ratio.
  await p.page.setViewport({ ...kViewport, width: kViewport.height, height: kViewport.width });
  await p.page.waitForFunction(() => {
    const c = document.getElementById("canvas");
    return c.width === 2532 && c.height === 1170;
  }, { timeout: kTimeout });
});

// Once the service worker has taken the game in (it claims the page that registered it).
const keptForOffline = (page) =>
  page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: kTimeout, polling: 100 });

test("the page can be installed, and after the first visit a reload starts from the service worker", async () => {
  // A browser profile's own context: an incognito one, as the others are, cannot install.
  const p = await openPage(browser.defaultBrowserContext());
  const sentBefore = server.sent;
  await p.page.goto(base);
  await p.waitForLine("scene: Level1");
  await keptForOffline(p.page);
  // What the first visit's loading and the worker's copy of the game took from the server, as sent:
  // brotli, which Chromium asks for.
  figures.web_transfer_kb = (server.sent - sentBefore) / 1024;
  assert.ok(figures.web_transfer_kb <= 800, `a first visit took ${figures.web_transfer_kb} KB`);
  figures.web_first_frame_ms = await p.page.evaluate(() => Module.snakedashFirstFrameMs);
  assert.ok(figures.web_first_frame_ms > 0);
  const cdp = await p.page.createCDPSession();
  assert.deepEqual((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors, []);

  p.lines.length = 0;
  const sentBeforeReload = server.sent;
  await p.page.reload();
  await p.waitForLine("scene: Level1");
  figures.web_cached_first_frame_ms = await p.page.evaluate(() => Module.snakedashFirstFrameMs);
  // Only the worker's own script, which the browser compares for a new build.
  const reloaded = server.sent - sentBeforeReload;
  assert.ok(reloaded < 8 * 1024, `the reload took ${reloaded} bytes from the server`);
  await p.page.evaluate(async () => {
    for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
    for (const key of await caches.keys()) await caches.delete(key);
  });
  await p.page.close();
});

// navigator.vibrate as the page calls it, each pattern kept in window.snakedashVibrations.
const countVibrations = (page) =>
  page.evaluateOnNewDocument(() => {
    window.snakedashVibrations = [];
    Object.defineProperty(navigator, "vibrate", {
      value: (pattern) => (window.snakedashVibrations.push([].concat(pattern)), true),
    });
  });
const vibrations = (page) => page.evaluate(() => window.snakedashVibrations);

// The pattern the page plays for each haptic line of the game (--verbose): a pulse for a constant
// vibration, the preset's own pattern, each as long as the desktop's.
function expectedVibrations(lines) {
  const presets = { Success: [50, 50, 50], Warning: [100, 50, 100], Failure: [150, 100, 150] };
  return lines.filter((l) => l.startsWith("haptic ")).map((l) => {
    const constant = l.match(/^haptic constant .* duration=([0-9.]+)$/);
    if (constant) return [Math.round(Number(constant[1]) * 1000)];
    return presets[l.match(/^haptic preset (\w+)$/)[1]];
  });
}

test("with the network cut after one visit the game starts, plays a level with its vibrations and keeps its progress; offline and back, the services fail and recover", { timeout: kLevelsTimeout + 2 * kTimeout }, async () => {
  const p = await openPage();
  await countVibrations(p.page);
  await p.page.goto(base);
  await p.waitForLine("scene: Level1");
  await keptForOffline(p.page);

  await p.page.setOfflineMode(true);
  server.offline = true;
  try {
    p.lines.length = 0;
    await p.page.goto(base + "?autoplay&levels=1&seed=7&verbose");
    const run = await p.waitFor((l) => l.startsWith("run: "), "the run's summary", kLevelsTimeout);
    assert.match(run, /^run: 1 levels won, 0 lost,/);
    // The services' offline paths, as on a phone without a network.
    assert.ok(p.lines.includes("## Firebase not initialized : Internet not availabe"), p.lines.join("\n"));
    assert.ok(p.lines.includes("Code: 2, Message: Network error."), "the remote fetch did not fail");
    assert.ok(!p.lines.includes("$$ Admob Initialized"), "the ads were set up offline");
    const played = await vibrations(p.page);
    assert.ok(played.length >= 5, `only ${played.length} vibrations in a level`);
    assert.deepEqual(played, expectedVibrations(p.lines));
    await p.page.waitForFunction(() => Module.snakedashSyncs > 0 && !Module.snakedashSyncing, { timeout: kTimeout });
  } finally {
    server.offline = false;
  }

  // Online again, a reload resumes at the level stored offline, and the ads are set up.
  await p.page.setOfflineMode(false);
  p.lines.length = 0;
  await p.page.goto(base + "?verbose");
  await p.waitForLine("scene: Level2");
  await p.waitForLine("$$ Banner Shown");
  // Offline in the middle of play: the level's banner (asked for again as the level restarts) fails
  // with the network's error; back online, the next one shows.
  await p.page.setOfflineMode(true);
  await p.waitForLine("network: offline");
  await p.page.keyboard.press("r");
  await p.waitForLine("Banner view failed to load an ad with error : Code: 2, Message: Network error.");
  await p.page.setOfflineMode(false);
  await p.waitForLine("network: online");
  const shown = p.lines.filter((l) => l === "$$ Banner Shown").length;
  await p.page.keyboard.press("r");
  await p.waitFor((l) => p.lines.filter((m) => m === "$$ Banner Shown").length > shown, "the banner back online");
});

test("with vibration switched off in the settings nothing vibrates; switched on again, money added does", async () => {
  const p = await openPage();
  await countVibrations(p.page);
  await p.page.goto(base + "?verbose");
  await p.waitForLine("scene: Level1");
  const touch = await touchScreen(p.page);
  const tap = async (operation) => {
    const found = await p.page.waitForFunction((op) => {
      const buttons = JSON.parse(Module.ccall("snakedash_player", "string", [], [])).buttons;
      return buttons && buttons[op];
    }, { timeout: kTimeout, polling: 100 }, operation);
    const [left, top, width, height] = await found.jsonValue();
    await touch.start(1, left + width / 2, top + height / 2);
    await touch.end(1);
    await pause(200);
  };
  const switchVibration = async () => {
    await tap("ShowOrHide");
    await tap("SwitchVibration");
    await tap("ShowOrHide");
  };
  await switchVibration();
  await storedAfter(p, () => p.page.keyboard.press("m"));
  await pause(300);
  assert.deepEqual(await vibrations(p.page), []);
  assert.deepEqual(expectedVibrations(p.lines), []);
  await switchVibration();
  await storedAfter(p, () => p.page.keyboard.press("m"));
  await p.page.waitForFunction(() => window.snakedashVibrations.length > 0, { timeout: kTimeout, polling: 100 });
  await pause(300);
  const played = await vibrations(p.page);
  assert.deepEqual(played, expectedVibrations(p.lines));
  assert.ok(played.some((v) => v.length === 1 && v[0] === 90), JSON.stringify(played)); // the soft impact
});

test("a new build is taken at the next level start, never in the middle of one, with the progress kept", { timeout: 3 * kTimeout }, async () => {
  // A copy of the build served on its own, to be replaced by a new one as a deployment would.
  const dir = mkdtempSync(join(tmpdir(), "snakedash-deploy-"));
  cpSync(webDir, dir, { recursive: true, preserveTimestamps: true,
                        filter: (f) => !/browser-test|screenshots|CMakeFiles|_deps/.test(f) });
  const own = await serve(dir);
  const ownBase = `http://127.0.0.1:${own.address().port}/`;
  const newBuild = () => document.querySelector("meta[name='snakedash-test-build']") !== null;
  try {
    const p = await openPage();
    await p.page.goto(ownBase);
    await p.waitForLine("scene: Level1");
    await keptForOffline(p.page);
    const oldCaches = await p.page.evaluate(() => caches.keys());
    await drag(p.page);
    await p.waitForEvent("Level_Started_1");
    await storedAfter(p, () => p.page.keyboard.press("m"));

    const page = join(dir, "index.html");
    writeFileSync(page, readFileSync(page, "utf8").replace("<title>", '<meta name="snakedash-test-build"><title>'));
    execFileSync(process.execPath, [join(root, "web/pack.mjs"), dir], { stdio: "ignore" });
    // The browser looks for a new build (it does so on each load and level start, and now and then).
    await p.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await p.page.waitForFunction(() => /^An update of snakedash is ready/.test(document.getElementById("notice").textContent),
                                 { timeout: kTimeout, polling: 100 });
    // Mid-level it waits: the same page plays on.
    await pause(1500);
    assert.equal(await p.page.evaluate(newBuild), false);
    assert.equal((await player(p.page)).canMove, true);
    assert.equal(p.lines.filter((l) => l.startsWith("scene: ")).length, 2);

    // The level starts again (R): the game saves, and the page reloads into the new build.
    const reloaded = p.page.waitForNavigation({ timeout: kTimeout });
    await p.page.keyboard.press("r");
    await reloaded;
    await p.page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun, { timeout: kTimeout, polling: 100 });
    assert.equal(await p.page.evaluate(newBuild), true);
    await p.page.waitForFunction(() => JSON.parse(Module.ccall("snakedash_player", "string", [], [])).money === 100,
                                 { timeout: kTimeout, polling: 100 });
    const caches = await p.page.evaluate(() => caches.keys());
    assert.equal(caches.length, 1);
    assert.notDeepEqual(caches, oldCaches);
    assert.ok(p.lines.includes("An update is ready: saved, and starting it"), p.lines.join("\n"));
  } finally {
    own.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

// The buttons' boxes (CSS pixels from the canvas's top left) that leave the safe area, and the canvas's box.
async function outsideTheSafeArea(page, insets) {
  const { width, height } = page.viewport();
  const canvas = await page.$eval("#canvas", (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
  const inside = ([l, t, w, h]) => l >= (insets.left ?? 0) - 0.5 && t >= (insets.top ?? 0) - 0.5 &&
                                   l + w <= width - (insets.right ?? 0) + 0.5 && t + h <= height - (insets.bottom ?? 0) + 0.5;
  const out = [];
  for (const [name, [l, t, w, h]] of Object.entries((await player(page)).buttons))
    if (!inside([canvas[0] + l, canvas[1] + t, w, h])) out.push(`${name} at ${[canvas[0] + l, canvas[1] + t, w, h]}`);
  return { out, canvas };
}

test("on a phone with a notch and a home indicator the world is drawn to the screen's edges and every button and the HUD stay inside the safe area, upright and turned", async () => {
  const p = await openPage();
  const cdp = await p.page.createCDPSession();
  const upright = { top: 47, bottom: 34 };
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: upright });
  await p.page.goto(base);
  await p.waitForLine("scene: Level1");
  await p.page.waitForFunction(() => JSON.parse(Module.ccall("snakedash_player", "string", [], [])).lengthCard,
                               { timeout: kTimeout });
  await pause(500);
  let seen = await outsideTheSafeArea(p.page, upright);
  assert.deepEqual(seen.out, []);
  assert.deepEqual(seen.canvas, [0, 0, 390, 844]);
  mkdirSync(shotsDir, { recursive: true });
  writeFileSync(join(shotsDir, "safe-area-upright.png"), await p.page.screenshot());

  const turned = { left: 47, right: 47, bottom: 21 };
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: turned });
  await p.page.setViewport({ ...kViewport, width: kViewport.height, height: kViewport.width });
  await p.page.waitForFunction(() => document.getElementById("canvas").width === 844 * 3, { timeout: kTimeout });
  await pause(500);
  seen = await outsideTheSafeArea(p.page, turned);
  assert.deepEqual(seen.out, []);
  assert.deepEqual(seen.canvas, [0, 0, 844, 390]);
  writeFileSync(join(shotsDir, "safe-area-turned.png"), await p.page.screenshot());
});

// The player as the page's snakedash_player tells it: stored money and length level, canMove, the
// head's x and the length card's box in CSS pixels.
async function player(page) {
  return JSON.parse(await page.evaluate(() => Module.ccall("snakedash_player", "string", [], [])));
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The head's x once it has stopped easing towards where the last input put it.
async function settledHeadX(page) {
  let last = (await player(page)).headX;
  for (let i = 0; i < 40; ++i) {
    await pause(100);
    const now = (await player(page)).headX;
    if (Math.abs(now - last) < 1e-4) return now;
    last = now;
  }
  throw new Error(`the head never settled, at ${last}`);
}

// Fingers on the touch screen as the browser hears them, by the touch points still down after each event:
// ids let a second finger land beside the first, and a touch can be cancelled as a phone's system does.
async function touchScreen(page) {
  const cdp = await page.createCDPSession();
  const down = new Map();
  const send = (type) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: [...down].map(([id, [x, y]]) => ({ id, x, y })) });
  return {
    start: (id, x, y) => (down.set(id, [x, y]), send("touchStart")),
    move: async (id, x, y) => (down.set(id, [x, y]), await send("touchMove"), await pause(30)),
    end: (id) => (down.delete(id), send("touchEnd")),
    cancel: () => (down.clear(), send("touchCancel")),
  };
}

// A player who has won the first level, with the coins it paid: the native autopilot plays it into a fresh
// folder, and that stored file, put in the page's data folder, resumes at level 2's start screen.
async function openAfterTheFirstLevel() {
  const folder = mkdtempSync(join(tmpdir(), "snakedash-won-"));
  try {
    execFileSync(join(nativeDir, "snakedash"),
                 ["--headless", "--autoplay", "--levels", "1", "--seed", "7", "--data-dir", folder], { stdio: "ignore" });
    const stored = readFileSync(join(folder, "settings.db"));
    const first = await openPage();
    await first.page.goto(base);
    await first.waitForLine("scene: Level1");
    await first.page.evaluate(async (bytes) => {
      Module.FS.writeFile("/data/settings.db", Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)));
      for (const companion of ["/data/settings.db-wal", "/data/settings.db-shm"])
        try { Module.FS.unlink(companion); } catch {}
      await new Promise((done) => Module.FS.syncfs(false, done));
    }, stored.toString("base64"));
    const p = await openPage(first.context);
    await first.page.close();
    await p.page.goto(base);
    await p.waitForLine("scene: Level2");
    await p.page.waitForFunction(() => JSON.parse(Module.ccall("snakedash_player", "string", [], [])).lengthCard,
                                 { timeout: kTimeout });
    return p;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test("on the start screen a shaky tap on the length card buys it, a cancelled one and a drag from it buy nothing, and the drag starts the run", async () => {
  const p = await openAfterTheFirstLevel();
  const touch = await touchScreen(p.page);
  const before = await player(p.page);
  assert.ok(before.money >= 100, JSON.stringify(before));
  const [left, top, width, height] = before.lengthCard;
  const [x, y] = [left + width / 2, top + height / 2];

  // A finger resting on the card shakes by a pixel or two before it lifts.
  await touch.start(1, x, y);
  for (const dx of [1, -1, 2, 1, -1, 0, 2, -2, 1]) await touch.move(1, x + dx, y + (dx & 1));
  await touch.end(1);
  await pause(300);
  const bought = await player(p.page);
  assert.equal(bought.lengthLevel, before.lengthLevel + 1, JSON.stringify(bought));
  assert.ok(bought.money < before.money, JSON.stringify(bought));
  assert.equal(bought.canMove, false, "the tap on the card started the run");

  // The phone's system takes a touch resting on the card (a notification shade, a call): no purchase.
  await touch.start(1, x, y);
  await touch.move(1, x + 1, y);
  await touch.cancel();
  await pause(300);
  const cancelled = await player(p.page);
  assert.equal(cancelled.money, bought.money, "the cancelled touch bought the card");
  assert.equal(cancelled.lengthLevel, bought.lengthLevel);
  assert.equal(cancelled.canMove, false, "the cancelled touch started the run");
  // A touch cancelled within a frame of landing presses nothing either.
  await touch.start(1, x, y);
  await touch.cancel();
  await pause(300);
  assert.equal((await player(p.page)).money, bought.money, "a touch cancelled at once bought the card");

  // Landing on the card and sweeping to the screen's far side is a drag: the run starts and steers.
  await touch.start(1, x, y);
  const far = x < kViewport.width / 2 ? kViewport.width - 10 : 10;
  for (let i = 1; i <= 12; ++i) await touch.move(1, x + ((far - x) * i) / 12, y);
  await touch.end(1);
  await p.waitForEvent("Level_Started_2");
  const dragged = await player(p.page);
  assert.equal(dragged.lengthLevel, bought.lengthLevel, "the drag bought the length upgrade");
  assert.equal(dragged.money, bought.money);
  assert.equal(dragged.canMove, true);
  assert.notEqual(await settledHeadX(p.page), bought.headX, "the drag did not steer");
});

test("in the run only the finger that is down steers: not a second finger, a cancelled touch or a mouse hovering", async () => {
  const p = await openAfterTheFirstLevel();
  const touch = await touchScreen(p.page);
  const [cx, cy] = [kViewport.width / 2, 600];
  await touch.start(1, cx, cy);
  for (let i = 1; i <= 4; ++i) await touch.move(1, cx + 10 * i, cy);
  await touch.end(1);
  await p.waitForEvent("Level_Started_2");

  // How far the head goes for a finger moved 40 px, the yardstick of what follows.
  let x0 = await settledHeadX(p.page);
  await touch.start(1, cx, cy);
  for (let i = 1; i <= 4; ++i) await touch.move(1, cx - 10 * i, cy);
  await touch.end(1);
  const step = x0 - (await settledHeadX(p.page));
  assert.ok(step > 0.1, `a 40 px drag moved the head by ${step}`);
  const stillWithin = async (what, from, allowed = step / 10) => {
    const moved = (await settledHeadX(p.page)) - from;
    assert.ok(Math.abs(moved) < allowed, `${what} moved the head by ${moved} (a 40 px drag: ${step})`);
  };

  // A second finger sweeping while the first rests, and after the first has lifted.
  x0 = await settledHeadX(p.page);
  await touch.start(1, cx, cy);
  await touch.start(2, 60, 700);
  for (let x = 80; x <= 300; x += 20) await touch.move(2, x, 700);
  await touch.end(1);
  for (let x = 300; x >= 80; x -= 20) await touch.move(2, x, 700);
  await touch.end(2);
  await stillWithin("a second finger", x0);

  // A mouse hovering, alone and while a finger rests (the finger then creeps a pixel).
  x0 = await settledHeadX(p.page);
  for (let x = 20; x <= 370; x += 50) await p.page.mouse.move(x, 500), await pause(30);
  await touch.start(1, cx, cy);
  for (let x = 370; x >= 20; x -= 50) await p.page.mouse.move(x, 500), await pause(30);
  await touch.move(1, cx + 1, cy);
  await touch.end(1);
  await stillWithin("a hovering mouse", x0);

  // A cancelled touch lets go: the next finger steers as the first did.
  await touch.start(1, cx, cy);
  await touch.move(1, cx + 10, cy);
  await touch.cancel();
  x0 = await settledHeadX(p.page);
  await touch.start(3, cx, cy);
  for (let i = 1; i <= 4; ++i) await touch.move(3, cx + 10 * i, cy);
  await touch.end(3);
  const after = (await settledHeadX(p.page)) - x0;
  assert.ok(Math.abs(after - step) < step / 2, `after a cancel a 40 px drag moved the head by ${after}, not ${step}`);
  assert.equal((await player(p.page)).canMove, true, "the run ended during the test");
});

test("on a desktop the mouse steers only with its button held", async () => {
  const p = await openPage();
  await p.page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1 });
  await p.page.goto(base);
  await p.waitForLine("scene: Level1");
  const mouse = p.page.mouse;
  await mouse.move(195, 600);
  await mouse.down();
  for (let x = 205; x <= 235; x += 10) await mouse.move(x, 600), await pause(30);
  await mouse.up();
  await p.waitForEvent("Level_Started_1");
  const x0 = await settledHeadX(p.page);
  // Hovering, and a quick move then a click, all in one frame (one task of the page's).
  for (let x = 20; x <= 370; x += 50) await mouse.move(x, 500), await pause(30);
  await p.page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    for (const [type, clientX] of [["mousemove", 30], ["mousedown", 30], ["mouseup", 30]])
      canvas.dispatchEvent(new MouseEvent(type, { clientX, clientY: 500, button: 0, bubbles: true }));
  });
  await mouse.move(30, 500);
  const hovered = (await settledHeadX(p.page)) - x0;
  await mouse.down();
  for (let x = 40; x <= 80; x += 10) await mouse.move(x, 500), await pause(30);
  await mouse.up();
  const held = (await settledHeadX(p.page)) - x0 - hovered;
  assert.ok(held > 0.1, `a 50 px drag with the button held moved the head by ${held}`);
  assert.ok(Math.abs(hovered) < held / 10, `the hovering mouse moved the head by ${hovered}`);
});

test("the autopilot wins two levels, and a reload resumes at the stored level", { timeout: kLevelsTimeout + kTimeout }, async () => {
  const p = await openPage();
  await p.page.goto(base + "?autoplay&levels=2&seed=7");
  await p.waitFor((l) => l.startsWith("run: "), "the run's summary", kLevelsTimeout);
  assert.match(p.lines.find((l) => l.startsWith("run: ")), /^run: 2 levels won, 0 lost,/);
  for (const event of ["Level_Started_1", "Level_Completed_0", "Level_Started_2", "Level_Completed_1"])
    await p.waitForEvent(event, 1);
  // Between levels the loading scene leads to the next.
  const scenes = p.lines.filter((l) => l.startsWith("scene: "));
  assert.deepEqual(scenes.slice(0, 4), ["scene: Splash", "scene: Level1", "scene: 2-Loading", "scene: Level2"]);
  figures.web_frame_ms_median = await p.page.evaluate(() => Module._snakedash_frame_ms_median());
  // The store's last commit must be in IndexedDB before the page goes.
  await p.page.waitForFunction(() => Module.snakedashSyncs > 0 && !Module.snakedashSyncing, { timeout: kTimeout });

  const again = await openPage(p.context);
  await p.page.close();
  await again.page.goto(base);
  await again.waitForLine("scene: Level3");
  await drag(again.page);
  await again.waitForEvent("Level_Started_3");
});

// The full-page message's text ("" while the game shows), and a wait for one.
const messageOf = (page) =>
  page.$eval("#message", (m) => (getComputedStyle(m).display === "none" ? "" : m.querySelector("p").textContent));
const waitForMessage = (page, pattern) =>
  page.waitForFunction((source) => {
    const m = document.getElementById("message");
    return getComputedStyle(m).display !== "none" && new RegExp(source).test(m.querySelector("p").textContent);
  }, { timeout: kTimeout, polling: 100 }, pattern.source); // a page in the background has no animation frames
// Waits until the page has copied its data folder to IndexedDB after what act does.
async function storedAfter(p, act) {
  const before = await p.page.evaluate(() => Module.snakedashSyncs | 0);
  await act();
  await p.page.waitForFunction((n) => Module.snakedashSyncs > n && !Module.snakedashSyncing, { timeout: kTimeout, polling: 100 }, before);
}

test("a second tab of the game says it is open in the first and, asked, plays on from what the first saved; neither overwrites the other", { timeout: 4 * kTimeout }, async () => {
  // Tab A plays and earns money: the M key adds 100, stored at once.
  const a = await openPage();
  await a.page.goto(base);
  await a.waitForLine("scene: Level1");
  await storedAfter(a, () => a.page.keyboard.press("m"));

  // Tab B, in the same profile, leaves the game unstarted: it says why and offers to play.
  const b = await openPage(a.context);
  await b.page.goto(base + "?autoplay&seed=7&frames=600");
  await waitForMessage(b.page, /^snakedash is open in another tab\. Play here instead\?/);
  assert.equal(await b.page.evaluate(() => typeof Module.calledRun), "undefined");
  assert.equal(await messageOf(a.page), "");

  // Asked, A saves and stops and says so. B opens the store afresh: its autopilot buys the length
  // upgrade (50) with A's 100, then the run ends and B stores what it did.
  await storedAfter(b, async () => {
    await b.page.click("#message-action");
    await waitForMessage(a.page, /^snakedash is now playing in another tab\. This tab saved its progress and stopped\.$/);
    const run = await b.waitFor((l) => l.startsWith("run: "), "B's run", 3 * kTimeout);
    assert.equal(run, "run: 0 levels won, 0 lost, money 50, length 2");
  });

  // A comes back, is given a key and goes to the background again: stopped, it stores nothing (its old
  // money, 200 with the key, and length 1 would show below).
  await a.page.bringToFront();
  await a.page.keyboard.press("m");
  await b.page.bringToFront();
  await a.page.waitForFunction(() => document.visibilityState === "hidden", { polling: 100 });

  // A takes the game back the same way (it reloads and asks); B stops and says so. A earns 100 more on
  // what B stored and, sent to another address, goes on playing.
  await a.page.bringToFront();
  a.lines.length = 0;
  await a.page.click("#message-action");
  await waitForMessage(b.page, /^snakedash is now playing in another tab\. This tab saved its progress and stopped\.$/);
  await a.waitForLine("scene: Level1");
  await storedAfter(a, () => a.page.keyboard.press("m"));
  a.lines.length = 0;
  await a.page.goto(base + "?frames=30");
  assert.equal(await a.waitFor((l) => l.startsWith("run: "), "A's run"), "run: 0 levels won, 0 lost, money 150, length 2");
  assert.equal(await messageOf(a.page), "");

  // The stopped tab closed last leaves the store as the playing one left it.
  await a.page.close();
  await b.page.close();
  const c = await openPage(a.context);
  await c.page.goto(base + "?frames=30");
  assert.equal(await c.waitFor((l) => l.startsWith("run: "), "the run"), "run: 0 levels won, 0 lost, money 150, length 2");
});

test("a tab asked for the game while it is still loading stops before it reads the store", async () => {
  // Tab A's content package is held back, so that its game has not started when B asks.
  const a = await openPage();
  let held = null;
  await a.page.setRequestInterception(true);
  a.page.on("request", (r) => {
    if (r.url().endsWith("/snakedash.data")) held = r;
    else r.continue();
  });
  await a.page.goto(base);
  await a.page.waitForFunction(() => document.querySelector("script[src='snakedash.js']"));
  const b = await openPage(a.context);
  await b.page.goto(base);
  await waitForMessage(b.page, /^snakedash is open in another tab\./);
  await b.page.click("#message-action");
  await waitForMessage(b.page, /^Asking the other tab/);
  for (const start = Date.now(); !held && Date.now() - start < kTimeout;) await new Promise((r) => setTimeout(r, 50));
  assert.ok(held, "A never asked for its content package");
  await held.continue();
  await waitForMessage(a.page, /^snakedash is now playing in another tab\./);
  await b.waitForLine("scene: Level1");
  assert.ok(!a.lines.some((l) => l.startsWith("scene: ")), a.lines.join("\n"));
});

test("a damaged stored settings file is kept aside and play goes on from the start", async () => {
  const p = await openPage();
  await p.page.goto(base);
  await p.waitForLine("scene: Level1");
  // What a torn write or a bad disk might leave: the stored file replaced by other bytes.
  await p.page.evaluate(async () => {
    Module.FS.writeFile("/data/settings.db", "this is no database ".repeat(300));
    for (const companion of ["/data/settings.db-wal", "/data/settings.db-shm"])
      try { Module.FS.unlink(companion); } catch {}
    await new Promise((done) => Module.FS.syncfs(false, done));
  });
  const again = await openPage(p.context);
  await p.page.close();
  await again.page.goto(base);
  const error = await again.waitFor((l) => l.startsWith("Settings file /data/settings.db is damaged"), "the damage reported");
  assert.match(error, /moved it to \/data\//);
  await again.waitForLine("scene: Level1");
  await drag(again.page);
  await again.waitForEvent("Level_Started_1");
  const kept = await again.page.evaluate(() => Module.FS.readdir("/data").filter((n) => n !== "." && n !== ".."));
  assert.ok(kept.some((n) => n.startsWith("settings.db.damaged-")), kept.join(", "));
});

test("a lost WebGL context, given back mid-level, is rebuilt and the game goes on drawing the track", async () => {
  const p = await openPage();
  await p.page.goto(base);
  await p.waitForLine("scene: Level1");
  await drag(p.page);
  await p.waitForEvent("Level_Started_1");
  await p.page.evaluate(() => {
    window.snakedashLoseContext = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
    window.snakedashLoseContext.loseContext();
  });
  await p.page.waitForFunction(() => document.getElementById("canvas").getContext("webgl2").isContextLost());
  await new Promise((r) => setTimeout(r, 300));
  await p.page.evaluate(() => window.snakedashLoseContext.restoreContext());
  await p.page.waitForFunction(() => !document.getElementById("canvas").getContext("webgl2").isContextLost());
  await new Promise((r) => setTimeout(r, 1000));
  const png = await p.page.screenshot();
  mkdirSync(shotsDir, { recursive: true });
  writeFileSync(join(shotsDir, "context-restored.png"), png);
  const picture = await describeScreenshot(p.context, png);
  assert.equal(picture.width, 1170);
  assert.ok(picture.colours > 40, `a blank or flat picture after the restore: ${JSON.stringify(picture)}`);
  assert.ok(picture.track > 0.15, `no track in the picture after the restore: ${JSON.stringify(picture)}`);
  assert.ok(!p.lines.some((l) => l.startsWith("snakedash: stopped")), p.lines.join("\n"));
});

test("hiding the page and showing it again shows the app-open ad", async () => {
  const p = await openPage();
  await p.page.goto(base);
  await p.waitForLine("scene: Level1");
  await p.waitForEvent("AppOpen_Loaded");
  const other = await p.context.newPage();
  await other.bringToFront();
  await p.page.waitForFunction(() => document.visibilityState === "hidden");
  await p.waitForLine("$$ App State changed to : Background");
  await p.page.bringToFront();
  await p.waitForLine("$$ App State changed to : Foreground");
  await p.waitForEvent("AppOpen_Shown");
  await other.close();
});

test("with consent required the form comes first: no ad is asked for until the autopilot accepts it", async () => {
  const p = await openPage();
  await p.page.goto(base + "?sdk=consent-required&autoplay&frames=900&verbose");
  await p.waitForLine("$$ Admob Initialized");
  const answered = p.lines.indexOf("consent form answered: accept");
  assert.deepEqual(p.lines.filter((l) => l.startsWith("consent form ")).slice(0, 4),
                   ["consent form shown", "consent form answered: dismiss", "consent form shown",
                    "consent form answered: accept"]);
  const asked = (l) => l.startsWith("$$ ") || (l.startsWith("analytics: ") && l.includes("_Requested"));
  assert.ok(answered >= 0 && !p.lines.slice(0, answered).some(asked), "an ad was asked for before the answer");
});

test("a level, drawn in the phone's viewport, is kept as a picture", async () => {
  const p = await openPage();
  await p.page.goto(base + "?autoplay&seed=7");
  await p.waitForEvent("Level_Started_1");
  await new Promise((r) => setTimeout(r, 3000));
  mkdirSync(shotsDir, { recursive: true });
  const png = await p.page.screenshot();
  writeFileSync(join(shotsDir, "level.png"), png);
  const picture = await describeScreenshot(p.context, png);
  assert.ok(picture.track > 0.15 && picture.colours > 40, JSON.stringify(picture));
});

test("without WebGL 2 the page says so instead of starting", async () => {
  const context = await browser.createBrowserContext();
  contexts.push(context);
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" ? null : real.call(this, kind, ...rest);
    };
  });
  await page.goto(base);
  const message = await page.$eval("#message", (m) => [getComputedStyle(m).display, m.textContent]);
  assert.equal(message[0], "flex");
  assert.match(message[1], /needs WebGL 2/);
  assert.equal(await page.evaluate(() => typeof Module.calledRun), "undefined");
});
