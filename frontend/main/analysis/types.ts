// Records of the rule-based document analysis.

export interface IbanFind {
  value: string;
  repaired: boolean;
}

export interface VatFind {
  value: string;
  valid: boolean;
}

export type MrzFormat = "TD3" | "TD2" | "TD1" | "FR-CNI";
export type MrzKind = "passport" | "visa" | "residence" | "identity" | "other";

export interface MrzRecord {
  format: MrzFormat;
  kind: MrzKind;
  country: string;
  surname: string;
  givenNames: string;
  number: string;
  nationality: string;
  birthDate: string | null;
  expiryDate: string | null;
  sex: string;
  checksPassed: number;
  checksTotal: number;
  reliable: boolean;
}

export type DateKind = "reference" | "birth" | "expiry" | "due" | "issue" | "period" | "other";

export interface FoundDate {
  iso: string;
  kind: DateKind;
  index: number;
  monthOnly?: boolean;
  /** The end of a period ("du … au 30/09/2024"). */
  periodEnd?: boolean;
  /** An issue date on the signature line ("Fait à Lyon, le …"). */
  signature?: boolean;
  /** An issue date by a weaker sign than a label naming it (a bare "Date", a delivery, a transfer). */
  weak?: boolean;
}

export type Currency = "EUR" | "USD" | "GBP" | "CHF";

export interface FoundAmount {
  value: number;
  currency: Currency;
  index: number;
  isTotal: boolean;
  isDue: boolean;
}

export type ReferenceKind =
  | "credit" | "invoice" | "quote" | "order" | "delivery" | "contract" | "policy" | "file"
  | "claim" | "customer" | "receipt" | "other";

export interface FoundReference {
  kind: ReferenceKind;
  value: string;
}

export interface PostalCode {
  code: string;
  city: string;
}

export type SensitiveKind = "iban" | "nir" | "card" | "identity";

export interface DocumentEntities {
  ibans: IbanFind[];
  bics: string[];
  ribs: string[];
  sirens: string[];
  sirets: string[];
  vatNumbers: VatFind[];
  nirs: string[];
  cards: string[];
  mrz: MrzRecord | null;
  dates: FoundDate[];
  amounts: FoundAmount[];
  references: FoundReference[];
  emails: string[];
  phones: string[];
  postalCodes: PostalCode[];
  plates: string[];
  vins: string[];
  sensitive: SensitiveKind[];
}

/** Adds `value` to `list` unless an equal one is there already. */
export function pushUnique(list: string[], value: string): void {
  if (!list.includes(value)) list.push(value);
}
