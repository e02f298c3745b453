// The program in the address. A link made by the page holds each text
// deflated (the browser's own CompressionStream, raw deflate) and then as
// base64url: "#z=...&zflags=...". Links of the first form, "#source=...&flags=..."
// with each text as base64url of its UTF-8 bytes, still open; both give back
// the same bytes.

function toBase64url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64url(value) {
  const binary = atob(value.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function through(stream, bytes) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

const deflate = (bytes) => through(new CompressionStream("deflate-raw"), bytes);
const inflate = (bytes) => through(new DecompressionStream("deflate-raw"), bytes);
const utf8 = (bytes) => new TextDecoder().decode(bytes);

// The plain form, as the first links were made.
export function toPlainFragment({ source, flags }) {
  const parts = [`source=${toBase64url(new TextEncoder().encode(source))}`];
  if (flags !== "") parts.push(`flags=${toBase64url(new TextEncoder().encode(flags))}`);
  return "#" + parts.join("&");
}

export async function toFragment({ source, flags }) {
  const parts = [`z=${toBase64url(await deflate(new TextEncoder().encode(source)))}`];
  if (flags !== "") parts.push(`zflags=${toBase64url(await deflate(new TextEncoder().encode(flags)))}`);
  return "#" + parts.join("&");
}

// The program of a fragment of either form, or null when it holds none (or
// is damaged).
export async function fromFragment(fragment) {
  const params = new URLSearchParams(fragment.replace(/^#/, ""));
  try {
    if (params.has("z")) {
      const flags = params.has("zflags") ? utf8(await inflate(fromBase64url(params.get("zflags")))) : "";
      return { source: utf8(await inflate(fromBase64url(params.get("z")))), flags };
    }
    if (params.has("source")) {
      return { source: utf8(fromBase64url(params.get("source"))), flags: utf8(fromBase64url(params.get("flags") ?? "")) };
    }
  } catch {}
  return null;
}
