// Brand guidelines, logo work and typography documents, recognised from a file name and a topic.
import type { DesignKind } from "./facts";

export const DESIGN_KIND_FOLDERS: Readonly<Record<DesignKind, { fr: string; en: string }>> = {
  brand: { fr: "Chartes graphiques", en: "Brand guidelines" },
  logo: { fr: "Logos et identités", en: "Logos and identities" },
  type: { fr: "Typographie", en: "Typography" },
};

/** The kinds dropped from a folder that holds few design documents. */
export const MINOR_DESIGN_KINDS: ReadonlySet<DesignKind> = new Set(["logo", "type"]);

const BRAND = /\b(chartes? (graphiques?|de (la )?marque|d ?identite)|applications? de (la )?marque|brand ?(guide(line)?s?|book|identity|standards|manual)|style ?guide|guides? de (la )?marque|(elements|bases|regles|manual|manuel|livret) de (la )?(marque|charte)|manuel (d )?identite|manual de identidad|identity (manual|guidelines)|univers de marque|plateforme de marque|identite (visuelle|graphique|de marque)|visual identity|corporate identity|design system)\b/;
const LOGO = /\b(logos?|logotypes?|pistes? creatives?|recherches? (de )?logo|emblemes?|monogrammes?|mood ?board|planche de tendances?|diagnostic visuel|visual diagnostic)\b/;
const TYPE = /\b(typo(graphie|graphies|graphy|graphique)?s?|fonts|font (family|files?)|polices? (de caracteres|d ecriture)|associations? de (typographies|polices)|font pairing)\b/;
const NOT_DESIGN = /\b(consignes?|note de service|compte rendu|proces verbal|convocation|statuts|assemblee|reunion|ordre du jour|autorisation|copies|eleves?|code|coding|programmation|developpeurs?|typescript|employee|handbook|patients?)\b/;
const GENERIC_TOPIC = /^(tableau|liste|retours?|avis|feedback|brief|cahier des charges|prospection|opportunites?|analyse|etude|facture|devis|contrat|cv|curriculum|profil|offre|annonce|courrier|lettre|modele de (courrier|lettre)|transcription|calendrier|planning)\b/;

// Accents and case removed; "_", "-" and "." runs read as one space.
function designFold(text: string): string {
  return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().replace(/[_.-]+/g, " ").trim();
}

function kindOf(text: string): DesignKind | null {
  const brand = BRAND.test(text);
  if (TYPE.test(text) && !brand) return "type";
  if (brand) return "brand";
  return LOGO.test(text) ? "logo" : null;
}

/** "brand", "logo" or "type" for a design document, else null. `docType` is a type id or a content category. */
export function detectDesignKind(fileName: string, topic: string | null | undefined, docType: string | null | undefined): DesignKind | null {
  const name = designFold(fileName.replace(/\.[a-z0-9]{2,5}$/i, ""));
  const subject = designFold(topic ?? "");
  const subjectNotDesign = NOT_DESIGN.test(subject);
  if (name && !NOT_DESIGN.test(name)) {
    const kind = kindOf(name);
    if (kind === "brand") return kind;
    if (kind) return subjectNotDesign ? null : kind;
  }
  if (NOT_DESIGN.test(name) || subjectNotDesign) return null;
  const bare = subject.replace(/^(?:la|le|les|un|une|des|l)\s+/, "");
  if (bare && !GENERIC_TOPIC.test(bare)) {
    const kind = kindOf(bare);
    if (kind) return kind;
  }
  if (docType === "brand_guidelines" || (docType === "charte_graphique" && !subject)) return "brand";
  return null;
}
