export * from "./model";
export * from "./prompts";
export * from "./parse";
export { applyOperations, cloneStructure } from "./operations";
export { generatePlan, generateTemplateFolders, refineStructure, isLocalAIError, type CallAI, type AIRequest } from "./drivers";
export { toCreateCategories } from "./convert";
