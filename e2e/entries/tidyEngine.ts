// What the tidy engine benchmark calls, loaded into a host page: the engine with its real services.
export { TidyEngine } from "../../frontend/main/tidy-engine/engine";
export { commands } from "../../frontend/appShell/commands";
