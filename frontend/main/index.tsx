// Main window start-up: style sheet and font, migrations, browser guards, window fitting and
// error logging, then the root.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/app.css";
import { App } from "./shell/root/App";
import { CloseToTrayDialog } from "./shell/window/CloseToTrayDialog";
import { ErrorBoundary } from "./shell/root/ErrorBoundary";
import { startMainWindow } from "./shell/root/startup";
import { recordLibraryMoves, renameLibraryPaths } from "./library/store";
import { setLibraryWriter } from "./tidy/libraryWriter";

startMainWindow();
// The tidy runs keep the documents library's paths up to date through these two writers.
setLibraryWriter({ recordLibraryMoves, renameLibraryPaths });

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ErrorBoundary>
      <App />
      <CloseToTrayDialog />
    </ErrorBoundary>
  </StrictMode>,
);
