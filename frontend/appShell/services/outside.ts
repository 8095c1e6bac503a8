// Outside the desktop shell the framework services are missing: the wrappers answer a
// neutral value instead, and say so once per service in the console.
import { isDesktopShell } from "../ipc";

const told = new Set<string>();

/** Runs `call` inside the desktop shell; elsewhere resolves with `neutral`. */
export async function inShell<T>(service: string, neutral: T, call: () => Promise<T>): Promise<T> {
  if (isDesktopShell()) return call();
  if (!told.has(service)) {
    told.add(service);
    console.info(`[${service}] not available outside the desktop program`);
  }
  return neutral;
}

export function bytesFromBase64(text: string): Uint8Array {
  const raw = atob(text);
  const out = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
  return out;
}

export function base64FromBytes(bytes: Uint8Array): string {
  let raw = "";
  for (let i = 0; i < bytes.length; i += 0x8000) raw += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(raw);
}
