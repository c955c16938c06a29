// Serves the web build's folder on 127.0.0.1, as a page would be served: the
// right types (the .wasm compiles while it streams in) and nothing cached.
// `node serve.mjs DIR [PORT]` prints the address; the browser test starts one itself.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

export function serve(dir, port = 0) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(dir, path.endsWith("/") ? path + "index.html" : path);
    if (!file.startsWith(normalize(dir))) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        "Content-Type": kTypes[extname(file)] ?? "application/octet-stream",
        "Cache-Control": "no-store",
      });
      response.end(body);
    } catch {
      response.writeHead(404).end("not found");
    }
  });
  return new Promise((resolve) => {
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

if (process.argv[1] && process.argv[1].endsWith("serve.mjs")) {
  const dir = process.argv[2] ?? ".";
  const server = await serve(dir, Number(process.argv[3] ?? 8080));
  console.log(`snakedash: serving ${dir} at http://127.0.0.1:${server.address().port}/`);
}
