// The Create content the program ships with. Data only; the lookups live in catalogue.ts.
import type { FolderNode } from "../shared/folderNode";

export interface BuiltinCreateCategory {
  readonly id: string;
  readonly name: string;
  readonly icon: string;
  readonly description: string;
  readonly isCustom: false;
  readonly isDeletable: false;
}

export interface BuiltinTemplate {
  readonly name: string;
  readonly folders: readonly FolderNode[];
}

export const BUILTIN_CREATE_CATEGORIES: readonly BuiltinCreateCategory[] = [
  {
    id: "personnel",
    name: "Personnel",
    icon: "Heart",
    description: "Organisez votre vie personnelle, vos études et vos projets persos",
    isCustom: false,
    isDeletable: false,
  },
  {
    id: "office",
    name: "Bureautique",
    icon: "Briefcase",
    description: "Structurez vos projets clients, votre entreprise et vos campagnes marketing",
    isCustom: false,
    isDeletable: false,
  },
  {
    id: "design",
    name: "Design",
    icon: "Palette",
    description: "Gérez vos projets créatifs : photo, vidéo et graphisme",
    isCustom: false,
    isDeletable: false,
  },
  {
    id: "developer",
    name: "Développement",
    icon: "Code",
    description: "Organisez vos projets de développement : sites, applications et scripts",
    isCustom: false,
    isDeletable: false,
  },
];

export const BUILTIN_CATEGORY_NAME_KEYS: Readonly<Record<string, string>> = {
  personnel: "personal",
  office: "office",
  design: "design",
  developer: "development",
};

export const BUILTIN_CATEGORY_DESC_KEYS: Readonly<Record<string, string>> = {
  personnel: "personalDesc",
  office: "officeDesc",
  design: "designDesc",
  developer: "developmentDesc",
};

/** Which slots of each list are offered, in offering order. */
export const SHOWN_TEMPLATE_SLOTS: Readonly<Record<string, readonly number[]>> = {
  personnel: [0, 1, 2],
  office: [0, 1, 3],
  design: [0, 1, 3],
  developer: [0, 1, 2],
};

// Node ids come from one counter over all four lists, so no two built-in nodes share one.
export const BUILTIN_TEMPLATE_LISTS: Readonly<Record<string, readonly BuiltinTemplate[]>> = {
  personnel: [
    {
      name: "Personnel",
      folders: [
        { id: "preset-node-0", name: "Documents" },
        { id: "preset-node-1", name: "Photos" },
        { id: "preset-node-2", name: "Administratif" },
        { id: "preset-node-3", name: "Notes" },
      ],
    },
    {
      name: "Études",
      folders: [
        { id: "preset-node-4", name: "Cours" },
        { id: "preset-node-5", name: "Devoirs" },
        { id: "preset-node-6", name: "Révisions" },
        { id: "preset-node-7", name: "Projets" },
      ],
    },
    {
      name: "Budget",
      folders: [
        { id: "preset-node-8", name: "Factures" },
        { id: "preset-node-9", name: "Banque" },
        { id: "preset-node-10", name: "Maison" },
        { id: "preset-node-11", name: "Assurance" },
      ],
    },
    {
      name: "Création",
      folders: [
        { id: "preset-node-12", name: "Idées" },
        { id: "preset-node-13", name: "Inspirations" },
        { id: "preset-node-14", name: "Progrès" },
        { id: "preset-node-15", name: "Archives" },
      ],
    },
    {
      name: "Personnel +",
      folders: [
        { id: "preset-node-16", name: "Vie personnelle", children: [
          { id: "preset-node-17", name: "Documents officiels" },
          { id: "preset-node-18", name: "Santé" },
          { id: "preset-node-19", name: "Photos" },
          { id: "preset-node-20", name: "Notes & To-Do" },
        ] },
      ],
    },
    {
      name: "Études +",
      folders: [
        { id: "preset-node-21", name: "Année en cours", children: [
          { id: "preset-node-22", name: "Cours", children: [
            { id: "preset-node-23", name: "PDF" },
            { id: "preset-node-24", name: "Notes manuscrites" },
          ] },
          { id: "preset-node-25", name: "Devoirs" },
          { id: "preset-node-26", name: "Révisions" },
          { id: "preset-node-27", name: "Projets de groupe" },
        ] },
      ],
    },
    {
      name: "Budget +",
      folders: [
        { id: "preset-node-28", name: "Budget", children: [
          { id: "preset-node-29", name: "Revenus" },
          { id: "preset-node-30", name: "Dépenses" },
          { id: "preset-node-31", name: "Objectifs" },
        ] },
        { id: "preset-node-32", name: "Maison", children: [
          { id: "preset-node-33", name: "Entretien" },
          { id: "preset-node-34", name: "Travaux" },
        ] },
        { id: "preset-node-35", name: "Vie courante", children: [
          { id: "preset-node-36", name: "Assurance" },
          { id: "preset-node-37", name: "Banque" },
        ] },
      ],
    },
    {
      name: "Création +",
      folders: [
        { id: "preset-node-38", name: "Idées", children: [
          { id: "preset-node-39", name: "En cours" },
          { id: "preset-node-40", name: "À venir" },
        ] },
        { id: "preset-node-41", name: "Inspirations", children: [
          { id: "preset-node-42", name: "Visuels" },
          { id: "preset-node-43", name: "Liens" },
        ] },
        { id: "preset-node-44", name: "Créations", children: [
          { id: "preset-node-45", name: "Versions" },
          { id: "preset-node-46", name: "Archives" },
        ] },
      ],
    },
  ],
  office: [
    {
      name: "Client",
      folders: [
        { id: "preset-node-47", name: "Brief" },
        { id: "preset-node-48", name: "Devis" },
        { id: "preset-node-49", name: "Livraison" },
        { id: "preset-node-50", name: "Archives" },
      ],
    },
    {
      name: "Entreprise",
      folders: [
        { id: "preset-node-51", name: "Compta" },
        { id: "preset-node-52", name: "RH" },
        { id: "preset-node-53", name: "Contrats" },
        { id: "preset-node-54", name: "Rapports" },
      ],
    },
    {
      name: "Interne",
      folders: [
        { id: "preset-node-55", name: "Réunions" },
        { id: "preset-node-56", name: "Présentations" },
        { id: "preset-node-57", name: "Notes" },
        { id: "preset-node-58", name: "Dossiers internes" },
      ],
    },
    {
      name: "Marketing",
      folders: [
        { id: "preset-node-59", name: "Campagnes" },
        { id: "preset-node-60", name: "Réseaux" },
        { id: "preset-node-61", name: "Visuels" },
        { id: "preset-node-62", name: "Résultats" },
      ],
    },
    {
      name: "Projet client",
      folders: [
        { id: "preset-node-63", name: "01_Brief", children: [
          { id: "preset-node-64", name: "Cahier des charges" },
          { id: "preset-node-65", name: "Références" },
        ] },
        { id: "preset-node-66", name: "02_Production", children: [
          { id: "preset-node-67", name: "Versions" },
          { id: "preset-node-68", name: "Feedbacks client" },
        ] },
        { id: "preset-node-69", name: "03_Livraison", children: [
          { id: "preset-node-70", name: "Export final" },
          { id: "preset-node-71", name: "Facture" },
        ] },
        { id: "preset-node-72", name: "04_Archives" },
      ],
    },
    {
      name: "Entreprise +",
      folders: [
        { id: "preset-node-73", name: "Comptabilité", children: [
          { id: "preset-node-74", name: "Factures entrantes" },
          { id: "preset-node-75", name: "Factures sortantes" },
        ] },
        { id: "preset-node-76", name: "RH", children: [
          { id: "preset-node-77", name: "Salariés" },
          { id: "preset-node-78", name: "Freelances" },
        ] },
        { id: "preset-node-79", name: "Juridique", children: [
          { id: "preset-node-80", name: "Contrats" },
          { id: "preset-node-81", name: "Assurances" },
        ] },
        { id: "preset-node-82", name: "Rapports", children: [
          { id: "preset-node-83", name: "Annuels" },
          { id: "preset-node-84", name: "Trimestriels" },
        ] },
      ],
    },
    {
      name: "Équipe",
      folders: [
        { id: "preset-node-85", name: "Réunions", children: [
          { id: "preset-node-86", name: "Comptes rendus" },
          { id: "preset-node-87", name: "Audio / Replay" },
        ] },
        { id: "preset-node-88", name: "Présentations", children: [
          { id: "preset-node-89", name: "Pitchs" },
          { id: "preset-node-90", name: "Documents internes" },
        ] },
        { id: "preset-node-91", name: "Notes & Docs", children: [
          { id: "preset-node-92", name: "Templates" },
          { id: "preset-node-93", name: "Archives" },
        ] },
      ],
    },
    {
      name: "Campagnes",
      folders: [
        { id: "preset-node-94", name: "Campagnes", children: [
          { id: "preset-node-95", name: "En cours" },
          { id: "preset-node-96", name: "Terminées" },
        ] },
        { id: "preset-node-97", name: "Réseaux", children: [
          { id: "preset-node-98", name: "Instagram" },
          { id: "preset-node-99", name: "LinkedIn" },
          { id: "preset-node-100", name: "TikTok" },
        ] },
        { id: "preset-node-101", name: "Créations", children: [
          { id: "preset-node-102", name: "Visuels" },
          { id: "preset-node-103", name: "Formats export" },
        ] },
        { id: "preset-node-104", name: "Résultats", children: [
          { id: "preset-node-105", name: "Stats" },
          { id: "preset-node-106", name: "Rapports" },
        ] },
      ],
    },
  ],
  design: [
    {
      name: "Photo",
      folders: [
        { id: "preset-node-107", name: "RAW" },
        { id: "preset-node-108", name: "Retouche" },
        { id: "preset-node-109", name: "Exports" },
        { id: "preset-node-110", name: "Sélection" },
      ],
    },
    {
      name: "Vidéo",
      folders: [
        { id: "preset-node-111", name: "Rushs" },
        { id: "preset-node-112", name: "Audio" },
        { id: "preset-node-113", name: "Exports" },
        { id: "preset-node-114", name: "Miniatures" },
        { id: "preset-node-115", name: "Fichiers projet" },
      ],
    },
    {
      name: "Web",
      folders: [
        { id: "preset-node-116", name: "UI" },
        { id: "preset-node-117", name: "Assets" },
        { id: "preset-node-118", name: "Export" },
        { id: "preset-node-119", name: "Docs" },
      ],
    },
    {
      name: "Graphisme",
      folders: [
        { id: "preset-node-120", name: "Logo" },
        { id: "preset-node-121", name: "Identité" },
        { id: "preset-node-122", name: "Charte" },
        { id: "preset-node-123", name: "Présentation" },
      ],
    },
    {
      name: "Shooting",
      folders: [
        { id: "preset-node-124", name: "01_Shooting", children: [
          { id: "preset-node-125", name: "RAW" },
          { id: "preset-node-126", name: "Backup" },
        ] },
        { id: "preset-node-127", name: "02_Retouche", children: [
          { id: "preset-node-128", name: "Lightroom" },
          { id: "preset-node-129", name: "Photoshop" },
        ] },
        { id: "preset-node-130", name: "03_Exports", children: [
          { id: "preset-node-131", name: "Web" },
          { id: "preset-node-132", name: "Print" },
        ] },
        { id: "preset-node-133", name: "04_Archives" },
      ],
    },
    {
      name: "Production",
      folders: [
        { id: "preset-node-134", name: "01_Médias", children: [
          { id: "preset-node-135", name: "Rushs" },
          { id: "preset-node-136", name: "Audio" },
        ] },
        { id: "preset-node-137", name: "02_Projet", children: [
          { id: "preset-node-138", name: "Montages" },
          { id: "preset-node-139", name: "Versions" },
        ] },
        { id: "preset-node-140", name: "03_Exports", children: [
          { id: "preset-node-141", name: "Master" },
          { id: "preset-node-142", name: "Shorts" },
        ] },
        { id: "preset-node-143", name: "04_Assets", children: [
          { id: "preset-node-144", name: "Miniatures" },
          { id: "preset-node-145", name: "Templates" },
        ] },
      ],
    },
    {
      name: "Web +",
      folders: [
        { id: "preset-node-146", name: "01_Design", children: [
          { id: "preset-node-147", name: "Wireframes" },
          { id: "preset-node-148", name: "UI" },
        ] },
        { id: "preset-node-149", name: "02_Assets", children: [
          { id: "preset-node-150", name: "Icônes" },
          { id: "preset-node-151", name: "Illustrations" },
        ] },
        { id: "preset-node-152", name: "03_Export", children: [
          { id: "preset-node-153", name: "HTML" },
          { id: "preset-node-154", name: "Components" },
        ] },
        { id: "preset-node-155", name: "04_Documentation" },
      ],
    },
    {
      name: "Identité",
      folders: [
        { id: "preset-node-156", name: "01_Identité", children: [
          { id: "preset-node-157", name: "Logo" },
          { id: "preset-node-158", name: "Déclinaisons" },
        ] },
        { id: "preset-node-159", name: "02_Charte", children: [
          { id: "preset-node-160", name: "Couleurs" },
          { id: "preset-node-161", name: "Typographies" },
        ] },
        { id: "preset-node-162", name: "03_Préparation client", children: [
          { id: "preset-node-163", name: "Présentation" },
          { id: "preset-node-164", name: "Export" },
        ] },
        { id: "preset-node-165", name: "04_Archives" },
      ],
    },
  ],
  developer: [
    {
      name: "Web dev",
      folders: [
        { id: "preset-node-166", name: "Frontend" },
        { id: "preset-node-167", name: "Backend" },
        { id: "preset-node-168", name: "Assets" },
        { id: "preset-node-169", name: "Docs" },
      ],
    },
    {
      name: "App",
      folders: [
        { id: "preset-node-170", name: "Code" },
        { id: "preset-node-171", name: "Build" },
        { id: "preset-node-172", name: "Tests" },
        { id: "preset-node-173", name: "Release" },
      ],
    },
    {
      name: "Scripts",
      folders: [
        { id: "preset-node-174", name: "Scripts" },
        { id: "preset-node-175", name: "Data" },
        { id: "preset-node-176", name: "Logs" },
        { id: "preset-node-177", name: "Output" },
      ],
    },
    {
      name: "Open source",
      folders: [
        { id: "preset-node-178", name: "Contrib" },
        { id: "preset-node-179", name: "Issues" },
        { id: "preset-node-180", name: "Docs" },
        { id: "preset-node-181", name: "Releases" },
      ],
    },
    {
      name: "Framework",
      folders: [
        { id: "preset-node-182", name: "src", children: [
          { id: "preset-node-183", name: "components" },
          { id: "preset-node-184", name: "utils" },
          { id: "preset-node-185", name: "assets" },
        ] },
        { id: "preset-node-186", name: "public" },
        { id: "preset-node-187", name: "tests" },
        { id: "preset-node-188", name: "docs", children: [
          { id: "preset-node-189", name: "routes" },
          { id: "preset-node-190", name: "api" },
        ] },
        { id: "preset-node-191", name: "deployment" },
      ],
    },
    {
      name: "App +",
      folders: [
        { id: "preset-node-192", name: "src", children: [
          { id: "preset-node-193", name: "main" },
          { id: "preset-node-194", name: "resources" },
        ] },
        { id: "preset-node-195", name: "build", children: [
          { id: "preset-node-196", name: "debug" },
          { id: "preset-node-197", name: "release" },
        ] },
        { id: "preset-node-198", name: "tests", children: [
          { id: "preset-node-199", name: "unit" },
          { id: "preset-node-200", name: "e2e" },
        ] },
        { id: "preset-node-201", name: "docs" },
      ],
    },
    {
      name: "Automations",
      folders: [
        { id: "preset-node-202", name: "src", children: [
          { id: "preset-node-203", name: "scripts" },
          { id: "preset-node-204", name: "services" },
        ] },
        { id: "preset-node-205", name: "data", children: [
          { id: "preset-node-206", name: "raw" },
          { id: "preset-node-207", name: "processed" },
        ] },
        { id: "preset-node-208", name: "logs", children: [
          { id: "preset-node-209", name: "errors" },
          { id: "preset-node-210", name: "reports" },
        ] },
        { id: "preset-node-211", name: "output" },
      ],
    },
    {
      name: "Community",
      folders: [
        { id: "preset-node-212", name: "src", children: [
          { id: "preset-node-213", name: "core" },
          { id: "preset-node-214", name: "modules" },
        ] },
        { id: "preset-node-215", name: "community", children: [
          { id: "preset-node-216", name: "contrib" },
          { id: "preset-node-217", name: "issues" },
        ] },
        { id: "preset-node-218", name: "docs", children: [
          { id: "preset-node-219", name: "api" },
          { id: "preset-node-220", name: "guides" },
        ] },
        { id: "preset-node-221", name: "releases", children: [
          { id: "preset-node-222", name: "versions" },
          { id: "preset-node-223", name: "changelog" },
        ] },
      ],
    },
  ],
};

/** Template names (French and English forms) shown through a dictionary key. */
export const BUILTIN_TEMPLATE_NAME_KEYS: Readonly<Record<string, string>> = {
  "Personnel": "personalShort",
  "Personal": "personalShort",
  "Études": "studies",
  "Studies": "studies",
  "Budget": "budget",
  "Création": "creation",
  "Creation": "creation",
  "Personnel +": "personalPlus",
  "Personal +": "personalPlus",
  "Études +": "studiesPlus",
  "Studies +": "studiesPlus",
  "Budget +": "budgetPlus",
  "Création +": "creationPlus",
  "Creation +": "creationPlus",
  "Client": "clientShort",
  "Entreprise": "enterpriseShort",
  "Business": "enterpriseShort",
  "Interne": "internalShort",
  "Internal": "internalShort",
  "Marketing": "marketing",
  "Projet client": "clientProject",
  "Client project": "clientProject",
  "Entreprise +": "enterprisePlus",
  "Business +": "enterprisePlus",
  "Équipe": "teamPreset",
  "Team": "teamPreset",
  "Campagnes": "campaigns",
  "Campaigns": "campaigns",
  "Photo": "photoShort",
  "Vidéo": "videoShort",
  "Video": "videoShort",
  "Web": "webShort",
  "Graphisme": "graphics",
  "Graphics": "graphics",
  "Shooting": "shooting",
  "Production": "production",
  "Web +": "webPlus",
  "Identité": "identity",
  "Identity": "identity",
  "Web dev": "webDev",
  "App": "appShort",
  "Scripts": "scriptsShort",
  "Open source": "openSource",
  "Framework": "framework",
  "App +": "appPlus",
  "Automations": "automations",
  "Community": "community",
};
