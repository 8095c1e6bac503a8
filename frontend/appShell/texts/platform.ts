// Texts of the dictionary that name Windows-only things, as they read on this platform.
// The key set stays the dictionary's; a Windows build leaves these tables empty.

export const PLATFORM_FR: Readonly<Record<string, string>> = {
  asStartupTitle: "Lancer Vantry à la connexion",
  histConfirmDeleteDisk: "Le dossier «\u202f{name}\u202f» et tout son contenu iront dans la Corbeille. Vous pourrez l'y récupérer.",
  folderInvalidName: "Ce nom ne peut pas servir de nom de dossier. Choisissez-en un autre.",
  folderCreateFailed: "Les dossiers n'ont pas pu être créés\u00a0: {error}",
  tourCreateHistoryText: "Vos projets créés\u00a0: ouvrez-les dans le gestionnaire de fichiers ou annulez-les.",
  tourRangerHistoryText: "Chaque rangement est gardé ici\u00a0: ouvrez-le dans le gestionnaire de fichiers ou annulez-le.",
  rgImportEmptyHint: "ou glissez ici un dossier du gestionnaire de fichiers pour reprendre sa structure",
};

export const PLATFORM_EN: Readonly<Record<string, string>> = {
  asStartupTitle: "Start Vantry when you log in",
  histConfirmDeleteDisk: "The folder \"{name}\" and everything in it will go to the Trash. You can restore it from there.",
  folderInvalidName: "This name cannot be used as a folder name. Please choose another one.",
  folderCreateFailed: "The folders could not be created: {error}",
  tourCreateHistoryText: "Your created projects: open them in the file manager or undo them.",
  tourRangerHistoryText: "Every organization is kept here: open it in the file manager or undo it.",
  rgImportEmptyHint: "or drop a folder from the file manager here to reuse its structure",
};
