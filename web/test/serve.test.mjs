// The page server answers only for files inside the build folder.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { fileFor, startServer } from '../serve.mjs';

const root = path.resolve('/srv/build-web');

test('request paths map inside the folder or to nothing', () => {
  const rows = [
    ['/', path.join(root, 'index.html')],
    ['/jetwash.wasm', path.join(root, 'jetwash.wasm')],
    ['/jetwash.js?v=2', path.join(root, 'jetwash.js')],
    ['/a/b/', path.join(root, 'a/b/index.html')],
    ['/%E4%B8%AD.txt', path.join(root, '中.txt')],
    // Attempts to climb out end at the folder's own top.
    ['/../etc/passwd', path.join(root, 'etc/passwd')],
    ['/a/../../etc/passwd', path.join(root, 'etc/passwd')],
    ['/%2e%2e/%2e%2e/etc/passwd', path.join(root, 'etc/passwd')],
    ['/..%2f..%2fetc/passwd', path.join(root, 'etc/passwd')],
    ['/%zz', null],
  ];
  for (const [url, want] of rows) assert.equal(fileFor(root, url), want, url);
});

let dir, server, base;
before(async () => {
  dir = mkdtempSync(path.join(os.tmpdir(), 'jw-serve-'));
  mkdirSync(path.join(dir, 'sub'));
  writeFileSync(path.join(dir, 'index.html'), '<p>hello</p>');
  writeFileSync(path.join(dir, 'x.wasm'), Buffer.from([0, 97, 115, 109]));
  server = await startServer(dir, 0);
  base = `http://127.0.0.1:${server.address().port}`;
});
after(async () => {
  await new Promise((r) => server.close(r));
  rmSync(dir, { recursive: true, force: true });
});

test('files come with their type, gzipped when asked; the rest is refused', async () => {
  let r = await fetch(`${base}/x.wasm`, { headers: { 'accept-encoding': 'identity' } });
  assert.equal(r.status, 200);
  assert.equal(r.headers.get('content-type'), 'application/wasm');
  assert.deepEqual([...new Uint8Array(await r.arrayBuffer())], [0, 97, 115, 109]);

  r = await fetch(`${base}/`);  // fetch asks for gzip and inflates it
  assert.equal(r.headers.get('content-encoding'), 'gzip');
  assert.equal(await r.text(), '<p>hello</p>');

  for (const [url, status] of [['/missing.js', 404], ['/sub', 404]]) {
    r = await fetch(base + url);
    assert.equal(r.status, status, url);
  }
  r = await fetch(`${base}/index.html`, { method: 'POST', body: 'x' });
  assert.equal(r.status, 405);
});
