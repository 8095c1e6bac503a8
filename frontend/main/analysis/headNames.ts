// Names of organisations at the head of a paper, read on its one line: a body ("Mairie de Lyon",
// "Tribunal judiciaire de Nantes"), a trade letterhead ("Traiteur Les Saveurs d'Antan"), a company
// with its legal form ("Papeterie Moderne SAS"). A name ends where the words stop being a name:
// a number, a sign, a label, a description ("Menuiserie Dumas Fabrication et pose …").
import { foldText } from "./fold";
import { LEGAL_FORM } from "./names";

export interface HeadName {
  name: string;
  /** Where the name starts in the head. */
  index: number;
  domain?: string;
}

/** A word of the head; its kind is worked out when first asked for (most are never looked at). */
export class Token {
  private known: Kind | null = null;
  constructor(
    readonly text: string,
    /** The word without the signs after it. */
    readonly core: string,
    readonly fold: string,
    readonly index: number,
    /** A comma, semicolon, colon or bracket after the word ends the name with it. */
    readonly closes: boolean,
  ) {}

  get kind(): Kind {
    this.known ??= kindOf(this);
    return this.known;
  }
}

const TRAILING = /[,;:.)\]»"”]+$/;

const DOTTED = /^(?:[A-Za-z]\.)+$/;
const CLOSING = /[,;:)\]»"”]/;
// Signs that may end a word (TRAILING's), by code: most words end on none.
const TRAILING_CODES = new Set([...",;:.)]»\"”"].map((c) => c.charCodeAt(0)));

/** The head's words with their places and kinds (the head is one line: single spaces between words). */
export function headTokens(head: string, foldedHead = foldText(head)): Token[] {
  const tokens: Token[] = [];
  // Folded once: folding keeps the spaces of a one-line text, so its words match the head's one
  // for one (a ligature, "œ", only makes its word longer).
  const words = head.split(" ");
  const foldedWords = foldedHead.split(" ");
  const aligned = foldedWords.length === words.length;
  let at = 0;
  for (let w = 0; w < words.length; w++) {
    const text = words[w];
    if (text) {
      const trail = TRAILING_CODES.has(text.charCodeAt(text.length - 1)) ? (TRAILING.exec(text)?.[0] ?? "") : "";
      // "M." and "S.A.R.L." keep their dots.
      const core = trail.includes(".") && DOTTED.test(text) ? text : text.slice(0, text.length - trail.length);
      const fold = aligned ? foldedWords[w].slice(0, foldedWords[w].length - (text.length - core.length)) : foldText(core);
      tokens.push(new Token(text, core, fold, at, trail !== "" && CLOSING.test(trail)));
    }
    at += text.length + 1;
  }
  return tokens;
}

const LINKS = new Set(["de", "du", "des", "d'", "l'", "la", "le", "les", "et", "&", "sur", "sous", "en", "aux", "au"]);
// Words that never belong to a letterhead's name: labels, civilities, titles of papers, parts of
// an address, other bodies.
const STOPS = new Set([
  "m", "m.", "mme", "mlle", "mr", "dr", "docteur", "maitre", "monsieur", "madame", "tel", "tel.", "telephone", "fax", "portable",
  "siret", "siren", "rcs", "r.c.s", "tva", "ape", "naf", "email", "e-mail", "mail", "courriel", "site", "web", "adresse", "siege", "n°",
  "no", "facture", "devis", "avoir", "date", "client", "cliente", "objet", "ref", "reference", "agent", "artisan", "service",
  "direction", "pole", "bureau", "zone", "za", "zi", "zac", "bp", "cs", "tsa", "cedex", "capital", "votre", "vos",
  "patient", "patiente", "certificat", "attestation", "bulletin", "releve", "avis", "contrat", "compte", "ticket", "note", "extrait",
  "convocation", "confirmation", "justificatif", "recu", "quittance", "commande", "livraison", "ville", "mairie", "commune",
  "republique", "ministere", "academie", "departement", "region", "prefecture", "rue", "avenue", "boulevard", "bd", "place", "chemin",
  "allee", "impasse", "route", "quai", "cours", "titulaire", "salarie", "salariee", "employeur", "periode", "page",
  "specialiste", "agence", "succursale", "ouvert", "horaires", "www", "accueil", "secretariat", "standard", "contact",
]);
// Words that describe a trade after a letterhead's name ("Garage des Sports Mécanique — carrosserie").
const TRADE_WORDS = new Set(`mecanique carrosserie zinguerie couverture charpente plomberie chauffage electricite menuiserie
maconnerie peinture renovation depannage entretien installation reparation vente location notaires notaire avocats avocat
architecte photographe traiteur`.split(/\s+/));
const LEGAL = new RegExp(`^${LEGAL_FORM}$`, "u");
// Every legal form opens on one of these.
const FORM_INITIALS = "SELIG";
const ELIDED = /^[dlDL]['’]/;
// Letter case by code (ASCII directly, other letters from a small cache of their own mappings):
// no pattern nor string made per character, both slow in the web view's engine.
const UPPER = 1;
const LOWER = 2;
const caseOfCode = new Map<number, number>();
function letterCase(code: number): number {
  if (code >= 65 && code <= 90) return UPPER;
  if (code >= 97 && code <= 122) return LOWER;
  if (code < 0xc0) return 0;
  let found = caseOfCode.get(code);
  if (found === undefined) {
    const c = String.fromCharCode(code);
    found = c !== c.toLowerCase() ? UPPER : c !== c.toUpperCase() ? LOWER : 0;
    caseOfCode.set(code, found);
  }
  return found;
}
const upperAt = (s: string, i = 0) => i < s.length && letterCase(s.charCodeAt(i)) === UPPER;
/** All capitals, at least two characters. */
function isCaps(s: string): boolean {
  if (s.length < 2) return false;
  let upper = false;
  for (let i = 0; i < s.length; i++) {
    const c = letterCase(s.charCodeAt(i));
    if (c === LOWER) return false;
    if (c === UPPER) upper = true;
  }
  return upper;
}
const hasDigit = (s: string) => {
  for (let i = 0; i < s.length; i++) if (s.charCodeAt(i) >= 48 && s.charCodeAt(i) <= 57) return true;
  return false;
};

type Kind = "stop" | "form" | "link" | "name" | "lower";

function kindOf(t: Pick<Token, "core" | "fold" | "text">): Kind {
  const { core, fold } = t;
  if (!core) return "stop";
  if (core === "&") return "link";
  const first = letterCase(core.charCodeAt(0));
  if (!first) return "stop";
  // Legal forms are short and open on a capital.
  if (t.text.length <= 9 && FORM_INITIALS.includes(core[0]) && (LEGAL.test(core) || LEGAL.test(t.text))) return "form";
  if (LINKS.has(fold)) return "link";
  if (STOPS.has(fold) || (fold.endsWith(".") && STOPS.has(fold.slice(0, -1))) || hasDigit(core)) return "stop";
  if (core.length > 2 && (core[1] === "'" || core[1] === "’") && "dlDL".includes(core[0])) return upperAt(core, 2) ? "name" : "lower";
  return first === UPPER ? "name" : "lower";
}

/** The token after `k` that is not a link, or null. */
function afterLinks(tokens: readonly Token[], k: number): Token | null {
  for (let j = k + 1; j < tokens.length; j++) if (tokens[j].kind !== "link") return tokens[j];
  return null;
}

/**
 * How far a name whose lead is tokens[from..lead] runs: its last token's position. Lower-case
 * words may follow the lead before the first capitalised word ("Plomberie chauffage Dupont",
 * "École élémentaire Jules Ferry"); after it, only links between capitalised words. A capitalised
 * word followed by lower-case words starts a description and is left out; so is a word whose
 * case style differs from the name's ("TRIBUNAL JUDICIAIRE DE NANTES Greffe …").
 */
function nameEnd(tokens: readonly Token[], lead: number, zone: boolean): number {
  let end = lead;
  let named = false;
  let caps = tokens[lead].core.length > 3 && isCaps(tokens[lead].core);
  let words = 0;
  if (tokens[lead].closes) return end;
  for (let k = lead + 1; k < tokens.length && words < 6; k++) {
    const t = tokens[k];
    const kind = t.kind;
    if (kind === "stop") break;
    if (kind === "form") return k;
    if (kind === "link") {
      if (t.closes) break;
      continue;
    }
    if (kind === "lower") {
      if (named || !zone) break;
    } else {
      const next = afterLinks(tokens, k);
      if (next && next.kind === "lower" && !t.closes) break;
      // A trade word after the name's words (not after "et") starts its description.
      if (named && TRADE_WORDS.has(t.fold) && tokens[k - 1].kind !== "link") break;
      // So does a word before a dash and lower-case words ("Mécanique — carrosserie").
      const sign = tokens[k + 1];
      if (named && sign?.kind === "stop" && /^[—–|-]$/.test(sign.core) && tokens[k + 2]?.kind === "lower") break;
      if (named && isCaps(t.core) !== caps && t.core.length > 1) break;
      caps = isCaps(t.core) || (caps && t.core.length <= 1);
      named = true;
    }
    words++;
    end = k;
    if (t.closes) break;
  }
  return end;
}

const spanText = (head: string, tokens: readonly Token[], from: number, to: number) =>
  head.slice(tokens[from].index, tokens[to].index + tokens[to].core.length);

// Common given names: a letterhead's last two words that are a given name and a family name are
// its owner's name ("Studio Lumière Sandrine Aubert"), not part of the firm's.
const GIVEN_NAMES = new Set(`adrien agnes alain alexandre alexis alice aline amandine amelie anais andre anne annie antoine arnaud
arthur aurelie aurelien axel baptiste bastien beatrice benjamin benoit bernard bertrand brigitte bruno camille carole caroline
catherine cecile cedric celine chantal charles charlotte chloe christian christine christophe claire claude clement clemence
corinne damien daniel david delphine denis didier dominique eddy edouard elise elodie eloise emilie emma emmanuel eric estelle
etienne eugenie fabien fabienne fabrice florence florian francis franck francois francoise frederic gabriel gael gaelle gerard
gilles guillaume guy helene henri herve hugo ines isabelle jacques jean jeanne jerome joel jonathan jordan joseph josiane julie
julien juliette justine karine kevin laetitia laura laurence laurent lea leo lionel louis louise luc lucas lucie ludovic madeleine
manon marc marcel margaux marie marine marion martine mathieu mathilde matthieu maxime melanie michel michele mickael monique muriel
nadia nathalie nicolas noel odile olivier pascal pascale patrice patricia patrick paul pauline philippe pierre quentin raphael
regis remi renaud rene richard robert romain sabine sandrine sarah sebastien serge simon solene sophie stephane stephanie sylvain
sylvie theo thierry thomas valentin valerie vanessa veronique victor vincent virginie xavier yann yannick yves zoe`.split(/\s+/));

/** The name without its owner's given and family names at its end, when a name is left. */
function withoutOwner(tokens: readonly Token[], from: number, to: number): number {
  if (to - from < 3) return to;
  const [given, family] = [tokens[to - 1], tokens[to]];
  if (given.kind !== "name" || family.kind !== "name") return to;
  const repeated = tokens.slice(from, to - 1).some((t) => t.fold === family.fold);
  return GIVEN_NAMES.has(given.fold) || repeated ? to - 2 : to;
}

const LOWER_LINKS = new Set(["de", "du", "des", "la", "le", "les", "et", "sur", "sous", "en", "aux", "au"]);
/** An all-capitals name in the usual case: "TRIBUNAL JUDICIAIRE DE NANTES" reads "Tribunal judiciaire de Nantes". */
function displayCase(name: string, lowerWords: ReadonlySet<string>): string {
  if (/\p{Ll}/u.test(name)) return name;
  return name.split(" ").map((word, i) => {
    const fold = foldText(word);
    if (i > 0 && (LOWER_LINKS.has(fold) || lowerWords.has(fold))) return word.toLowerCase();
    return word.toLowerCase().replace(/(^|[-'’])(\p{L})/gu, (_m, sep: string, letter: string) => sep + letter.toUpperCase());
  }).join(" ");
}

interface Lead {
  /** Folded words of the lead, in order. */
  words: string[];
  domain?: string;
  /** Lower-case words may follow the lead ("Tribunal judiciaire de …"). */
  zone: boolean;
  /** A trade letterhead (its owner's name may follow); else a body. */
  trade: boolean;
}

const lead = (words: string, domain: string | undefined, zone: boolean, trade = false): Lead => ({ words: words.split(" "), domain, zone, trade });

// Bodies: local services, schools, courts, town halls, crèches.
const BODIES: Lead[] = [
  lead("regie des eaux", "housing", false), lead("garage", "vehicle", false), lead("hotel de ville", "admin", false),
  lead("mairie", "admin", false), lead("ville", "admin", false), lead("commune", "admin", false),
  lead("prefecture", "admin", false), lead("sous-prefecture", "admin", false), lead("syndic", "housing", true),
  lead("syndicat", undefined, true),
  lead("greffe du tribunal", "legal", true), lead("tribunal", "legal", true), lead("cour d'appel", "legal", true),
  lead("conseil de prud'hommes", "legal", true),
  lead("ecole", "education", true), lead("college", "education", true), lead("lycee", "education", true),
  lead("universite", "education", true), lead("creche", "education", true), lead("micro-creche", "education", true),
  lead("multi-accueil", "education", true), lead("halte-garderie", "education", true),
];
// Trades opening a letterhead; lower-case words may follow ("Plomberie chauffage Dupont").
const TRADES: Lead[] = `cabinet clinique centre plomberie boulangerie patisserie boucherie charcuterie traiteur epicerie fromagerie
pharmacie laboratoire agence atelier studio restaurant brasserie hotel gite gites etude office electricite menuiserie maconnerie
peinture chauffage transports transport taxi ambulances ambulance auto-ecole institut association fondation residence groupe maison
ferme domaine librairie papeterie imprimerie cuisines cuisine couverture charpente paysages jardins opticien optique polyclinique
hopital ehpad notaire notaires scp entreprise ets etablissements serrurerie carrelage terrassement nettoyage demenagements
quincaillerie fleurs coiffure salon pressing cave bijouterie`.split(/\s+/).map((w) => lead(w, undefined, true, true));
const CENTRE_HOSPITALIER = lead("centre hospitalier", "health", true, true);

const BODY_QUALIFIERS = new Set([
  "judiciaire", "administratif", "commerce", "instance", "grande", "proximite", "police", "elementaire", "maternelle", "primaire",
  "privee", "publique", "des", "eaux", "appel", "prud'hommes", "ville",
]);

const byFirstWord = (leads: readonly Lead[]) => {
  const map = new Map<string, Lead[]>();
  for (const l of leads) map.set(l.words[0], [...(map.get(l.words[0]) ?? []), l]);
  return map;
};
const BODY_LEADS = byFirstWord(BODIES);
const TRADE_LEADS = byFirstWord([CENTRE_HOSPITALIER, ...TRADES]);

function leadAt(tokens: readonly Token[], k: number, leads: ReadonlyMap<string, readonly Lead[]>): Lead | null {
  // Leads are capitalised: most words are looked up no further.
  if (!upperAt(tokens[k].core)) return null;
  const candidates = leads.get(tokens[k].fold);
  if (!candidates) return null;
  for (const l of candidates) {
    if (l.words.every((w, j) => tokens[k + j] && (tokens[k + j].fold === w || tokens[k + j].core.toLowerCase() === w))) return l;
  }
  return null;
}

/**
 * Bodies and trade letterheads named in the head, in text order; `reachTrade` bounds where a trade
 * letterhead may start. A name needs a word after its lead.
 */
export function organisationNames(head: string, tokens: readonly Token[], reachTrade: number): HeadName[] {
  const found: HeadName[] = [];
  for (let k = 0; k < tokens.length; k++) {
    const body = leadAt(tokens, k, BODY_LEADS);
    const trade = body ? null : tokens[k].index < reachTrade ? leadAt(tokens, k, TRADE_LEADS) : null;
    const l = body ?? trade;
    if (!l) continue;
    const leadEnd = k + l.words.length - 1;
    // A town hall, a town or a prefecture is named right after it: "Mairie de Lyon", "Préfecture du Nord".
    if (!l.zone && !l.trade && l.domain === "admin") {
      const next = tokens[leadEnd + 1];
      if (!next || !(next.kind === "link" || ELIDED.test(next.core))) continue;
    }
    let end = nameEnd(tokens, leadEnd, l.zone);
    if (l.trade) end = withoutOwner(tokens, k, end);
    if (end === leadEnd) continue;
    const name = displayCase(spanText(head, tokens, k, end), BODY_QUALIFIERS);
    found.push({ name, index: tokens[k].index, domain: l.domain });
    k = end;
  }
  return found;
}

/**
 * Companies with their legal form after their name, in text order: up to six capitalised words
 * (links between them) before the form. The town after a postal code is not part of the name.
 */
export function companyNames(head: string, tokens: readonly Token[]): HeadName[] {
  const found: HeadName[] = [];
  for (let k = 1; k < tokens.length; k++) {
    const t = tokens[k];
    // Legal forms are short and open on one of a few capitals.
    if (t.text.length > 9 || !FORM_INITIALS.includes(t.core[0]) || t.kind !== "form") continue;
    let start = k;
    let words = 0;
    for (let j = k - 1; j >= 0 && words < 6; j--) {
      const kind = tokens[j].kind;
      if (tokens[j].closes) break;
      if (kind === "name") {
        start = j;
        words++;
      } else if (/^\d{1,3}$/.test(tokens[j].core) && j > 0 && tokens[j - 1].kind === "name" && !tokens[j - 1].closes && words < 2) {
        // "Élec Services 44 SARL", "Atelier 21 SAS": a short number inside the name.
        start = j;
        words++;
      } else if (kind === "link" && j > 0 && tokens[j - 1].kind === "name" && !tokens[j - 1].closes) {
        continue;
      } else {
        break;
      }
    }
    if (start === k) continue;
    // "37000 Tours Plomberie Girard SARL": the town belongs to the address before.
    const postcode = (t: Token | undefined) => t !== undefined && /^\d{5}$/.test(t.core);
    const before = tokens[start - 1];
    if (start < k - 1 && (postcode(before) || (before && LINKS.has(before.fold) && postcode(tokens[start - 2])))) start++;
    // "SAS Bâti Rénov Bâti Rénov SAS": the name printed twice, form first then last, is one name.
    const folds = tokens.slice(start, k).map((t) => t.fold);
    const half = folds.length / 2;
    if (Number.isInteger(half) && folds.slice(0, half).join(" ") === folds.slice(half).join(" ")) start += half;
    found.push({ name: spanText(head, tokens, start, k), index: tokens[start].index });
  }
  return found;
}
