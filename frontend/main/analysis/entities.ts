// Everything with a recognisable shape in a document's text.
import { findAmounts } from "./amounts";
import { findContacts, findVehicleIds } from "./contacts";
import { findDates } from "./dates";
import { foldText, normalizeLines } from "./fold";
import {
  findBics, findCards, findCompanyIds, findIbans, findNirs, findRibs, findVatNumbers,
} from "./identifiers";
import { findMrz } from "./mrz";
import { findReferences } from "./references";
import type { DocumentEntities, SensitiveKind } from "./types";

export function extractEntities(text: string): DocumentEntities {
  const lines = normalizeLines(text);
  const upper = lines.toUpperCase();
  // Without carriage returns the unified lines fold as the text does, which is folded already.
  const folded = foldText(text.includes("\r") ? lines : text);
  const ibans = findIbans(upper);
  const ribs = findRibs(upper, ibans);
  const nirs = findNirs(lines);
  const companyIds = findCompanyIds(lines);
  const cards = findCards(lines, companyIds);
  const mrz = findMrz(lines);
  const sensitive: SensitiveKind[] = [];
  if (ibans.length || ribs.length) sensitive.push("iban");
  if (nirs.length) sensitive.push("nir");
  if (cards.length) sensitive.push("card");
  if (mrz) sensitive.push("identity");
  return {
    ibans,
    bics: findBics(upper, ibans),
    ribs,
    ...companyIds,
    vatNumbers: findVatNumbers(upper),
    nirs,
    cards,
    mrz,
    dates: findDates(folded, lines, mrz ? { birth: mrz.birthDate, expiry: mrz.expiryDate } : undefined),
    amounts: findAmounts(folded),
    references: findReferences(lines),
    ...findContacts(lines),
    ...findVehicleIds(lines, upper),
    sensitive,
  };
}

export function emptyEntities(): DocumentEntities {
  return extractEntities("");
}
