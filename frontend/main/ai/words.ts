// Folding and the word lists shared by the per-document merge and the folder-wide corrections.

/**
 * Accents off, lower case, and every run of "_", "-", "." and apostrophes made one space,
 * so "feuille d'heures" and "feuille_d_heures" read alike.
 */
export function foldWords(text: string | null | undefined): string {
  if (typeof text !== "string") return "";
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[_\-.'’‘ʼ]+/g, " ");
}

/** The text after the last "\" or "/". */
export function fileNameOf(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut >= 0 ? path.slice(cut + 1) : path;
}

const words = (alternatives: string) => new RegExp(`\\b(?:${alternatives})\\b`);

export const DESIGN_WORDS = words(
  "design|graphi\\w*|maquettes?|mock ?ups?|illustrations?|portfolio|moodboard|affiches?|flyers?|packaging|identite visuelle|direction artistique|chartes? graphiques?|retouches?|photomontages?",
);
export const SPORT_WORDS = words(
  "nutrition|batch ?cooking|hyrox|prise de (?:muscle|masse)|musculation|programmes? d entrainement|plans? d entrainement|training plan|seche|meal ?prep|menus? (?:de la )?semaine|marathon|semi marathon|trail|triathlon|dossard|course a pied|etirements|stretching",
);
export const ATTENDANCE_WORDS = words(
  "feuilles? d ?emargement|emargement|feuilles? de presence|feuilles? d heures|releve d heures|timesheet",
);
export const SERVICE_ROUTINES = words(
  "routines? (?:de |du )?service|procedures? d ?accueil|veilleur de nuit|consignes de (?:service|travail)|service de nuit|ouverture et fermeture|mise en place (?:de la )?salle",
);
export const HOSPITALITY_ROUTINES = words(
  "routines? (?:de |du )?(?:nuit|soir|matin|petit dejeuner)|petit dejeuner|accueil des clients|fiches? (?:de )?(?:check ?in|reception)",
);
export const HOSPITALITY_PLACES = words("hotel|hotellerie|restaurant|brasserie|camping|residence de tourisme|auberge|gite");
export const BOOKING_WORDS = words("reservation|booking|confirmation|carte d embarquement|boarding|vol|sejour|voyage|vacances");
export const TEACHER_WORDS = words(
  "professeure?s?|enseignante?s?|rectorat|education nationale|academie de|inspection academique|personnels enseignants",
);
export const SCHOOL_WORDS = words(
  "eleves?|classes?|sequences?|seances?|pedagogiques?|scolaires?|college|lycee|ecole|conseil de classe|copies|evaluations?|cours|etablissement",
);
export const REVISION_WORDS = words(
  "plannings? de revisions?|fiches? de revisions?|partiels?|revisions? (?:du |des |pour les |pour le )?(?:bac|examens?|partiels?|cours|concours)|(?:cm|td|tp) ?\\d{1,2}|cours magistral",
);

/** The model's French domain words and the domain ids they stand for. */
export const AI_DOMAIN_IDS: Readonly<Record<string, string>> = {
  identite: "identity",
  logement: "housing",
  banque: "bank",
  impots: "tax",
  sante: "health",
  assurances: "insurance",
  travail: "work",
  vehicule: "vehicle",
  etudes: "education",
  voyages: "travel",
  achats: "purchases",
  juridique: "legal",
  administratif: "admin",
  courrier: "letters",
  projet: "projects",
  sport: "sport",
  creation: "creative",
  autre: "other",
};

/** The domain id of a French domain word, accents and case ignored. */
export function aiDomainOf(word: string): string | null {
  const key = word.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().trim();
  return Object.prototype.hasOwnProperty.call(AI_DOMAIN_IDS, key) ? AI_DOMAIN_IDS[key] : null;
}

/** The domains for the model, from the user's point of view; used by both prompts. */
export const DOMAIN_GUIDE = [
  "identite, logement, banque, impots, sante, assurances, travail, vehicule, etudes, voyages, achats, juridique, administratif, courrier, projet, sport, creation ou autre.",
  "  travail = MON métier et MON employeur : consignes, procédures, plannings, routines de service, fiches de paie, carrière, décisions officielles, notes de frais, documents internes ; pour un enseignant ou un formateur, les cours, séquences, évaluations et conseils de classe qu'il prépare ; pour un soignant, le suivi de ses patients ; un hôtel, un restaurant ou un magasin où je travaille n'est PAS voyages.",
  "  projet = le travail livré à un client par un indépendant (propositions, briefs, cahiers des charges, recettes, guides, modèles, fichiers clients) et les factures que J'émets ; jamais une note d'école, une démarche administrative ou un dossier de location.",
  "  logement (loyer, bail, location, copropriété, travaux et artisans du logement, énergie, eau, internet) ; banque (comptes, relevés, prêts, budget, épargne) ; sante (médecin, soins, analyses, mutuelle) ; sport (entraînement, licences, inscriptions et résultats de courses, compétitions comme hyrox, marathon, trail, nutrition, régime, batch cooking) ; creation = SEULEMENT les documents de design eux-mêmes (charte graphique, guide de marque, logo, maquettes, identité visuelle, portfolio ; TOUJOURS creation même pour un client ; un courrier, un compte rendu ou des statuts qui citent un logo ne le sont pas) ; voyages = SEULEMENT mes propres déplacements, billets, réservations et loisirs personnels ; achats (factures et tickets de magasin, garanties, notices) ; vehicule = SEULEMENT la carte grise, l'assurance, l'entretien ou la vente d'un véhicule ; etudes = MES études ou celles de mes enfants (diplômes, cours suivis, bulletins, inscriptions, école, cantine, sorties scolaires) ; administratif (démarches, prestations, mairie, associations avec leurs statuts et assemblées générales) ; autre (notes, listes, rien de précis).",
].join("\n");
