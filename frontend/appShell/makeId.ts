/** A record id: random base-36 digits followed by the time in milliseconds in base 36 (unique by chance and time). */
export function makeId(): string {
  return Math.random().toString(36).slice(2) + Date.now().toString(36);
}
