/** The one place the rules read the clock (two-digit years). */
export function currentYear(): number {
  return new Date().getFullYear();
}
