// The sender and the recipient of a bill, from its first lines.
import {
  CAPITAL, COMPANY_NAME_WITH_FORM, COMPANY_WORD, LEGAL_FORM, cleanName, cleanPartyName, mayHoldCompanyName, notInWord,
} from "./names";
import { firstWhere, matchesWhere, notAfter } from "./scan";

export interface Parties {
  sender: string | null;
  recipient: string | null;
}

const REACH = 700;
const WINDOW_AFTER = 40;

const NAME_END =
  "(?=\\s+(?:\\d|N°|(?:Rue|Avenue|Bd|Boulevard|Place|Chemin|Allée|Impasse|Route|Adresse|Pays|Nom|SIRET|SIREN|Tél|Tel|Email|E-mail|Date|Client|Destinataire|France|Facture|FACTURE|Invoice|INVOICE|Devis|DEVIS|Avoir|AVOIR|Quote|QUOTE|Objet|Référence|Réf)(?![\\p{L}\\d]))|\\s{2}|\\s*:|[,;\\n]|$)";
const PARTY_NAME = `([${CAPITAL}][^\\n:;,|]{1,58}?)${NAME_END}`;
const SENDER_LABELS = "(?:Émetteur|Emetteur|Expéditeur|Expediteur|Prestataire|Issued by|From)";
const RECIPIENT_LABELS = "(?:Destinataire|Client|Facturée? à|Facture à|Bill to|Billed to|Invoice to|Customer)";
const SENDER = new RegExp(`${SENDER_LABELS}\\s*:?\\s+${PARTY_NAME}`, "gu");
const RECIPIENT = new RegExp(`${RECIPIENT_LABELS}\\s*:?\\s+${PARTY_NAME}`, "gu");
const RECIPIENT_LABEL = new RegExp(`${RECIPIENT_LABELS}\\s*:`, "gu");
const afterLetter = notAfter(/\p{L}/u);

const BILL_WORD = "(?:FACTURE|DEVIS|AVOIR|INVOICE|QUOTE|Facture|Devis|Avoir|Invoice|Quote)(?![\\p{L}])";
const CAP_WORD = `(?!${BILL_WORD})[${CAPITAL}][\\p{L}'’&.-]*`;
const BUSINESS_AT_START = new RegExp(
  `^\\s*(${CAP_WORD}(?:\\s+(?:${CAP_WORD}|&|de|du|des)){1,4})(?=\\s+(?:\\d|${BILL_WORD})|\\s+[–-]\\s)`, "u");

const NOT_A_PERSON = "(?!(?:Facture|Devis|Avoir|Invoice|Quote|Votre|Your|Madame|Monsieur|Bonjour|Objet|Date|Client|Total)(?![\\p{L}]))";
const LOWER_WORD = `[${CAPITAL}][a-zß-öø-ÿ'’-]+`;
// A capitalised word before a lower-case one starts a description ("Claire Vasseur Graphiste indépendante").
const PERSON_AT_START = new RegExp(`^\\s*(${NOT_A_PERSON}${LOWER_WORD}(?:[ \\t]+${LOWER_WORD}){1,2})(?=,|$|\\s+(?![a-zß-öø-ÿ]))`, "u");

const FORM_FIRST = new RegExp(`${LEGAL_FORM} ${COMPANY_WORD}(?: (?:${COMPANY_WORD}|&)){0,3}`, "gu");
const FORM_AFTER = new RegExp(COMPANY_NAME_WITH_FORM, "gu");

interface Candidate {
  name: string;
  index: number;
  formFirst: boolean;
}

function companyCandidates(t: string): Candidate[] {
  const found: Candidate[] = [];
  const formFirstStarts = new Set<number>();
  for (const m of matchesWhere(FORM_FIRST, t, notInWord)) {
    formFirstStarts.add(m.index);
    found.push({ name: cleanName(m[0]), index: m.index, formFirst: true });
  }
  for (const m of mayHoldCompanyName(t) ? matchesWhere(FORM_AFTER, t, notInWord) : []) {
    const formAt = m.index + m[0].lastIndexOf(" ") + 1;
    if (formFirstStarts.has(formAt)) continue;
    found.push({ name: cleanName(m[0]), index: m.index, formFirst: false });
  }
  return found.filter((c) => c.name).sort((a, b) => a.index - b.index);
}

const same = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

export function findParties(text: string): Parties {
  const t = text.slice(0, REACH);
  const senderMatch = firstWhere(SENDER, t, afterLetter);
  const recipientMatch = firstWhere(RECIPIENT, t, afterLetter);
  let sender = senderMatch ? cleanPartyName(senderMatch[1]) : "";
  let recipient = recipientMatch ? cleanPartyName(recipientMatch[1]) : "";
  if (!sender) {
    const business = BUSINESS_AT_START.exec(t);
    if (business) sender = cleanPartyName(business[1]);
  }
  if (!sender || !recipient) {
    const label = recipientMatch ?? firstWhere(RECIPIENT_LABEL, t, afterLetter);
    const windowStart = label ? label.index : -1;
    const windowEnd = label ? label.index + label[0].length - (recipientMatch ? recipientMatch[1].length : 0) + WINDOW_AFTER : -1;
    const inWindow = (c: Candidate) => label !== null && c.index >= windowStart && c.index < windowEnd;
    const candidates = companyCandidates(t);
    if (!recipient) recipient = candidates.find((c) => inWindow(c) && !c.formFirst)?.name ?? "";
    const rec = recipient.toLowerCase();
    const others = candidates.filter((c) => {
      const name = c.name.toLowerCase();
      if (same(c.name, sender)) return false;
      if (rec && (name.includes(rec) || rec.includes(name))) return false;
      return !inWindow(c);
    });
    let next = 0;
    if (!sender && others.length) sender = others[next++].name;
    if (!recipient && others[next]) recipient = others[next].name;
  }
  if (!sender) {
    const person = PERSON_AT_START.exec(t);
    if (person) sender = cleanPartyName(person[1]);
  }
  return {
    sender: sender || null,
    recipient: recipient && !same(recipient, sender) ? recipient : null,
  };
}
