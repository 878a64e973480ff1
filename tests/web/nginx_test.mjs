// The site under nginx, as the README sets it up, in a sub-path (/flint/):
// the types and compressed copies nginx sends, and the page's offline
// worker there. Skipped (77) without nginx, as without chromium.
//
//   node tests/web/nginx_test.mjs [SITE_DIR]      (default: build-web)
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { get, createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { SKIP, browserSuite, showsMenu, waitForScreen } from "./browser.mjs";

function findNginx() {
  for (const path of [process.env.NGINX, "/usr/sbin/nginx"]) if (path && existsSync(path)) return path;
  try {
    return execFileSync("sh", ["-c", "command -v nginx"], { encoding: "utf8" }).trim() || null;
  } catch {
    return null;
  }
}
const nginxPath = findNginx();
if (!nginxPath) {
  console.log("skipped: no nginx (scripts/deps browser installs it)");
  process.exit(SKIP);
}

const suite = browserSuite();
const { site } = suite;
const BROTLI = "/usr/lib/nginx/modules/ngx_http_brotli_static_module.so";

// The README's lines, in a server of this test's own.
function config(dir, port) {
  return `${existsSync(BROTLI) ? `load_module ${BROTLI};` : ""}
pid ${dir}/nginx.pid;
error_log ${dir}/error.log;
daemon off;
events {}
http {
  client_body_temp_path ${dir}/body;
  proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fastcgi;
  uwsgi_temp_path ${dir}/uwsgi;
  scgi_temp_path ${dir}/scgi;
  access_log off;
  include /etc/nginx/mime.types;
  types {
    application/wasm wasm;
    font/ttf ttf;
    application/manifest+json webmanifest;
  }
  server {
    listen 127.0.0.1:${port};
    location /flint/ {
      alias ${site}/;
      gzip_static on;
      gzip_vary on;
      ${existsSync(BROTLI) ? "brotli_static on;" : ""}
    }
  }
}
`;
}

// A port nobody uses now.
const freePort = () =>
  new Promise((ok) => {
    const probe = createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => ok(port));
    });
  });

let nginx = null;
let base = "";
let dir = "";
async function startNginx() {
  const port = await freePort();
  writeFileSync(join(dir, "nginx.conf"), config(dir, port));
  nginx = spawn(nginxPath, ["-c", join(dir, "nginx.conf"), "-e", join(dir, "error.log")], { stdio: "ignore" });
  base = `http://127.0.0.1:${port}/flint/`;
  // Up once it answers.
  for (let tries = 0; ; tries++) {
    try {
      await request("");
      return;
    } catch (error) {
      if (tries > 400 || nginx.exitCode !== null) throw new Error(`nginx did not start: ${error}`);
      await new Promise((ok) => setTimeout(ok, 25));
    }
  }
}
async function stopNginx() {
  if (!nginx || nginx.exitCode !== null) return;
  const ended = new Promise((ok) => nginx.once("exit", ok));
  nginx.kill();
  await ended;
}

const request = (path, headers = {}) =>
  new Promise((ok, fail) => {
    get(`${base}${path}`, { headers }, (response) => {
      response.resume();
      response.on("end", () => ok({ status: response.statusCode, headers: response.headers }));
    }).on("error", fail);
  });

before(async () => {
  dir = mkdtempSync(join(tmpdir(), "flint-nginx-"));
  await startNginx();
});
after(async () => {
  await stopNginx();
  rmSync(dir, { recursive: true, force: true });
});

describe("under nginx, in a sub-path", () => {
  test("each file goes with its type, compressed with Vary to a browser that takes gzip", async () => {
    for (const [path, type] of [
      ["fonts/text.ttf", "font/ttf"],
      ["flintapp.wasm", "application/wasm"],
      ["manifest.webmanifest", "application/manifest+json"],
      ["sw.js", "application/javascript"],
      ["icons/stroller2-192.png", "image/png"],
    ]) {
      const plain = await request(path);
      assert.equal(plain.status, 200, path);
      assert.equal(plain.headers["content-type"], type, path);
      assert.equal(plain.headers["content-encoding"], undefined, `${path} as it is to a browser that takes no gzip`);
    }
    for (const path of ["fonts/text.ttf", "flintapp.wasm", "xterm/xterm.js", ""]) {
      const packed = await request(path, { "Accept-Encoding": "gzip" });
      assert.equal(packed.headers["content-encoding"], "gzip", path || "the page");
      assert.match(packed.headers.vary || "", /Accept-Encoding/, path || "the page");
    }
  });

  test("the worker keeps the site for its sub-path: a reload with nginx stopped runs FLiNTAPP", async () => {
    const context = await suite.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.bringToFront();
      await page.goto(`${base}?run=flintapp`);
      await waitForScreen(page, showsMenu, "FLiNTAPP's menu");
      const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
      assert.equal(scope, base);
      await stopNginx();
      await page.setOfflineMode(true);
      const again = await page.reload();
      assert.ok(again.fromServiceWorker(), "the page came from the worker");
      await waitForScreen(page, showsMenu, "FLiNTAPP's menu, offline");
    } finally {
      await context.close();
    }
  });
});
