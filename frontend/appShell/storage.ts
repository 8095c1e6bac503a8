// Every store writes local storage through here, so a full or unavailable storage is
// reported the same way everywhere and never throws into the caller.

export const STORAGE_ERROR_EVENT = "vantry:storage-error";
const RAISE_INTERVAL_MS = 10000;

export interface StorageErrorDetail {
  key: string;
}

// Per window: the first failure always raises, later ones at most once every 10 s.
let lastRaise = 0;

/** Stores `value` under `key`; false (and a throttled `vantry:storage-error`) when the storage throws. */
export function writeStorage(key: string, value: string): boolean {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch (error) {
    console.error(`❌ Écriture impossible (${key}):`, error);
    const now = Date.now();
    if (now - lastRaise > RAISE_INTERVAL_MS) {
      lastRaise = now;
      try {
        window.dispatchEvent(new CustomEvent<StorageErrorDetail>(STORAGE_ERROR_EVENT, { detail: { key } }));
      } catch {
        /* no window to tell */
      }
    }
    return false;
  }
}

/** Calls `callback(key)` on every `vantry:storage-error`; returns the function that stops listening. */
export function onStorageError(callback: (key: string) => void): () => void {
  const listener = (event: Event) => callback((event as CustomEvent<StorageErrorDetail>).detail?.key);
  window.addEventListener(STORAGE_ERROR_EVENT, listener);
  return () => window.removeEventListener(STORAGE_ERROR_EVENT, listener);
}
