// Main window start-up: style sheet and font, migrations, browser guards, window fitting and
// error logging, then the root.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/app.css";
import { App } from "./root/App";
import { CloseToTrayDialog } from "./window/CloseToTrayDialog";
import { ErrorBoundary } from "./root/ErrorBoundary";
import { startMainWindow } from "./root/startup";

startMainWindow();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ErrorBoundary>
      <App />
      <CloseToTrayDialog />
    </ErrorBoundary>
  </StrictMode>,
);
