// Screenshots a page in headless Chromium once Ruffle has drawn into it,
// through the DevTools protocol (the screenshot switch of headless Chromium
// shoots before Ruffle's WebAssembly has started on a loaded machine).
//   node --experimental-websocket ruffle-shot.mjs URL OUT.png [SETTLE_MS]
import { spawn } from "node:child_process";
import { writeFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [url, out, settleArg] = process.argv.slice(2);
const settle = Number(settleArg || 3000);
const profile = mkdtempSync(join(tmpdir(), "ruffle-shot-"));
const chrome = spawn("chromium", ["--headless=new", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
  "--window-size=400,400", "--remote-debugging-port=0", `--user-data-dir=${profile}`, "about:blank"],
  { stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, TZ: "UTC" } });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const fail = (why) => { console.error(why); chrome.kill("SIGKILL"); process.exit(1); };
setTimeout(() => fail("ruffle-shot: timed out"), 170000);

const endpoint = await new Promise((resolve) => {
  let err = "";
  chrome.stderr.on("data", (d) => {
    err += d;
    const m = err.match(/DevTools listening on (ws:\/\/\S+)/);
    if (m) resolve(m[1]);
  });
});
const port = new URL(endpoint).port;
const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
const page = targets.find((t) => t.type === "page");
const ws = new WebSocket(page.webSocketDebuggerUrl);
await new Promise((r) => ws.addEventListener("open", r));
let next = 1;
const pending = new Map();
ws.addEventListener("message", (e) => {
  const msg = JSON.parse(e.data);
  if (msg.id && pending.has(msg.id)) { pending.get(msg.id)(msg); pending.delete(msg.id); }
});
const send = (method, params = {}) => new Promise((resolve) => {
  const id = next++;
  pending.set(id, resolve);
  ws.send(JSON.stringify({ id, method, params }));
});

await send("Emulation.setDeviceMetricsOverride", { width: 400, height: 400, deviceScaleFactor: 1, mobile: false });
await send("Page.navigate", { url });
// The page before Ruffle draws is plain; the shot is taken once Ruffle's
// picture differs from it and has stopped changing.
const capture = async () => (await send("Page.captureScreenshot",
  { format: "png", clip: { x: 0, y: 0, width: 400, height: 400, scale: 1 } })).result.data;
await sleep(300);
const blank = await capture();
let previous = blank;
let shot = blank;
for (let i = 0; i < 300; i++) {
  await sleep(i === 0 ? settle : 500);
  shot = await capture();
  if (shot !== blank && shot === previous) break;
  previous = shot;
}
writeFileSync(out, Buffer.from(shot, "base64"));
ws.close();
chrome.kill("SIGKILL");
process.exit(0);
