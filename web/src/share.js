// The program in the address: "#source=...&flags=..." with each text as
// base64url of its UTF-8 bytes, so that a link gives back the same bytes.

function encode(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function decode(value) {
  const binary = atob(value.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder().decode(bytes);
}

export function toFragment({ source, flags }) {
  const parts = [`source=${encode(source)}`];
  if (flags !== "") parts.push(`flags=${encode(flags)}`);
  return "#" + parts.join("&");
}

// The program of a fragment, or null when it holds none (or is damaged).
export function fromFragment(fragment) {
  const params = new URLSearchParams(fragment.replace(/^#/, ""));
  if (!params.has("source")) return null;
  try {
    return { source: decode(params.get("source")), flags: decode(params.get("flags") ?? "") };
  } catch {
    return null;
  }
}
