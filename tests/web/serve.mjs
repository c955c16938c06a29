// Serves the web build's folder on 127.0.0.1, as a page would be served: the
// right types (the .wasm compiles while it streams in), each file as its
// precompressed .br or .gz beside it when the request accepts that encoding, and
// revalidated on every use (an ETag; no-cache), so a visit never runs on stale
// files and the service worker's first copy of the game comes from the HTTP cache.
// `node serve.mjs DIR [PORT]` prints the address; the browser test starts one itself,
// and counts what it sends (server.sent, body bytes) and cuts it off (server.offline).
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize } from "node:path";

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// The smallest encoding the request accepts that lies beside the file.
async function chooseEncoding(file, accepted) {
  for (const [encoding, suffix] of [["br", ".br"], ["gzip", ".gz"]]) {
    if (!accepted.includes(encoding)) continue;
    try {
      const info = await stat(file + suffix);
      if (info.isFile()) return { encoding, path: file + suffix, info };
    } catch {}
  }
  return { encoding: null, path: file, info: await stat(file) };
}

export function serve(dir, port = 0) {
  const server = createServer(async (request, response) => {
    if (server.offline) {
      request.socket.destroy(); // as a network that is gone
      return;
    }
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(dir, path.endsWith("/") ? path + "index.html" : path);
    if (!file.startsWith(normalize(dir))) {
      response.writeHead(403).end();
      return;
    }
    try {
      const accepted = (request.headers["accept-encoding"] ?? "").split(",").map((e) => e.trim().split(";")[0]);
      const chosen = await chooseEncoding(file, accepted);
      if (!chosen.info.isFile()) throw new Error("not a file");
      const tag = `"${chosen.info.size.toString(36)}-${Math.floor(chosen.info.mtimeMs).toString(36)}-${chosen.encoding ?? "id"}"`;
      const headers = {
        "Content-Type": kTypes[extname(file)] ?? "application/octet-stream",
        "Cache-Control": "no-cache",
        "ETag": tag,
        "Vary": "Accept-Encoding",
      };
      if (chosen.encoding) headers["Content-Encoding"] = chosen.encoding;
      if (request.headers["if-none-match"] === tag) {
        response.writeHead(304, headers).end();
        return;
      }
      const body = await readFile(chosen.path);
      server.sent += body.length;
      response.writeHead(200, { ...headers, "Content-Length": body.length });
      response.end(body);
    } catch {
      response.writeHead(404).end("not found");
    }
  });
  server.sent = 0;
  server.offline = false;
  return new Promise((resolve) => {
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

if (process.argv[1] && process.argv[1].endsWith("serve.mjs")) {
  const dir = process.argv[2] ?? ".";
  const server = await serve(dir, Number(process.argv[3] ?? 8080));
  console.log(`snakedash: serving ${dir} at http://127.0.0.1:${server.address().port}/`);
}
