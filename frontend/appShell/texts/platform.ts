// Texts of the dictionary that name Windows-only things (Windows itself, File Explorer, the
// Recycle Bin, the clock's notification area, a left click on the tray icon, an antivirus, the
// engine that comes with the program, a path written the Windows way), as they read on
// this platform: `translate` takes a key's text from here first. The key set stays the
// dictionary's; a Windows build leaves these tables empty. Written in the dictionary's voice and
// typography (see written.ts), and listed among the written keys.

export const PLATFORM_FR: Readonly<Record<string, string>> = {
  asStartupTitle: "Lancer Vantry à la connexion",
  histConfirmDeleteDisk: "Le dossier «\u202f{name}\u202f» et tout son contenu iront dans la Corbeille. Vous pourrez l'y récupérer.",
  folderInvalidName: "Ce nom ne peut pas servir de nom de dossier. Choisissez-en un autre.",
  folderCreateFailed: "Les dossiers n'ont pas pu être créés\u00a0: {error}",
  tourCreateHistoryText: "Vos projets créés\u00a0: ouvrez-les dans le gestionnaire de fichiers ou annulez-les.",
  tourRangerHistoryText: "Chaque rangement est gardé ici\u00a0: ouvrez-le dans le gestionnaire de fichiers ou annulez-le.",
  rgImportEmptyHint: "ou glissez ici un dossier du gestionnaire de fichiers pour reprendre sa structure",
  rgDestRootHint: "Par exemple Documents/Clients, même sur un autre disque. Sans choix, les fichiers restent dans le dossier rangé.",
  asCloseText:
    "Quand vous fermez la fenêtre, Vantry continue de tourner dans la zone de notifications du bureau pour ranger automatiquement vos dossiers. Pour le rouvrir, cliquez sur son icône › Ouvrir Vantry\u202f; pour le quitter, son icône › Quitter Vantry.",
  localAiMinConfig: "Configuration minimale\u00a0: Linux 64 bits · {ram} Go de mémoire · {disk} Go d'espace libre.",
  fmOpenExplorer: "Ouvrir dans le gestionnaire de fichiers",
  localAiErrUnsupported: "Vantry AI hors ligne a besoin du serveur de llama.cpp (llama-server), introuvable dans les dossiers du système.",
  localAiNoEngineHow:
    "Installez le paquet du serveur llama.cpp de votre distribution, ou compilez llama-server et placez-le dans /usr/local/bin, puis cliquez sur «\u202fRéessayer\u202f».",
  localAiErrBlocked: "Un fichier de Vantry AI n'a pas pu être ouvert. Vérifiez les droits de son dossier et que votre configuration est suffisante.",
  localAiErrChecksum:
    "Un fichier téléchargé est incomplet ou abîmé. Réessayez\u00a0: il sera retéléchargé. Si le problème continue, vérifiez votre connexion et l'espace disponible.",
  localAiErrStart:
    "Vantry AI n'a pas pu démarrer. Vérifiez que llama-server se lance (llama-server --version dans un terminal) et que votre configuration est suffisante.",
  localAiErrWrite: "Vantry n'a pas pu écrire les fichiers de Vantry AI. Vérifiez les droits de votre dossier personnel et l'espace disponible, puis réessayez.",
  localAiErrUnknown: "Vantry AI n'a pas pu être installée. Vérifiez que votre configuration est suffisante, puis réessayez.",
};

export const PLATFORM_EN: Readonly<Record<string, string>> = {
  asStartupTitle: "Start Vantry when you log in",
  histConfirmDeleteDisk: "The folder \"{name}\" and everything in it will go to the Trash. You can restore it from there.",
  folderInvalidName: "This name cannot be used as a folder name. Please choose another one.",
  folderCreateFailed: "The folders could not be created: {error}",
  tourCreateHistoryText: "Your created projects: open them in the file manager or undo them.",
  tourRangerHistoryText: "Every organization is kept here: open it in the file manager or undo it.",
  rgImportEmptyHint: "or drop a folder from the file manager here to reuse its structure",
  rgDestRootHint: "For example Documents/Clients, even on another disk. If you choose none, files stay in the sorted folder.",
  asCloseText:
    "When you close the window, Vantry keeps running in the desktop's notification area to organize your folders automatically. To reopen it, click its icon › Open Vantry; to quit, its icon › Quit Vantry.",
  localAiMinConfig: "Minimum configuration: 64-bit Linux · {ram} GB of memory · {disk} GB of free space.",
  fmOpenExplorer: "Open in the file manager",
  cfCreateUndoable: "Can be undone: the folder would go to the Trash",
  cfCreateUndoTrash: "“{name}” goes to the Trash, with its contents",
  cfCreateUndoRestore: "You can restore it from the Trash",
  cfCreateUndoOk: "Move to Trash",
  histTrashTitle: "Move the project to the Trash?",
  histTrashConfirm: "Move to Trash",
  histDeleteError: "Could not move the folder to the Trash: {error}",
  histDeletedSuffix: "(in the Trash)",
  histDeleteDisk: "Move to Trash",
  trashFailed: "Could not move the folder to the Trash: {error}",
  createHalfMade: "The folders made so far are in “{name}”: you can move it to the Trash from the history.",
  localAiErrUnsupported: "Offline Vantry AI needs the llama.cpp server (llama-server), which is not in the system's folders.",
  localAiNoEngineHow:
    "Install your distribution's llama.cpp server package, or build llama-server and put it in /usr/local/bin, then click “Try again”.",
  localAiErrBlocked: "A Vantry AI file could not be opened. Check the permissions of its folder and that your configuration is sufficient.",
  localAiErrChecksum:
    "A downloaded file is incomplete or damaged. Try again: it will be downloaded again. If the problem continues, check your connection and the available space.",
  localAiErrStart: "Vantry AI couldn't start. Check that llama-server runs (llama-server --version in a terminal) and that your configuration is sufficient.",
  localAiErrWrite: "Vantry couldn't write the Vantry AI files. Check the permissions of your home folder and the available space, then try again.",
  localAiErrUnknown: "Vantry AI couldn't be installed. Check that your configuration is sufficient, then try again.",
};
