// The AI Create page's state and actions: the two inputs remembered for the window's life, the
// generation with its run number, the refine, the hand edits and the two ways out.
import { useCallback, useEffect, useRef, useState } from "react";
import type { Language, TranslateFn } from "../../appShell/i18n";
import type { CreateCategory } from "../create";
import { appendFolder, deleteFolder, findFolder, renameFolder } from "../create";
import type { InjectMode } from "../create";
import { sanitizeFolderName } from "../tidy-engine/folderNameCleaner";
import { toCreateCategories } from "./convert";
import { generatePlan, isLocalAIError, refineStructure, type CallAI } from "./drivers";
import { AICreateError, AI_REFINE_LIMIT, countProposal, makeShortId, type AIStructure, type AIUsage } from "./model";
import * as edit from "./proposalEdits";

/** The inputs kept while the main window lives (never stored): leaving and coming back shows them. */
export const aiCreateInputs: { description: string; usage: AIUsage } = { description: "", usage: "both" };

export type AIBusy = "generate" | "refine" | null;
/** Dictionary key of the error line. */
export type AIErrorKey = "aiErrorMsg" | "aiRefineNoChange";

export interface AICreateOptions {
  callAI: CallAI;
  language: Language;
  t: TranslateFn;
  existingCategories: readonly CreateCategory[];
  onInject: (categories: CreateCategory[], mode: InjectMode) => void;
  onClose: () => void;
}

const MIN_DESCRIPTION = 3;

function logError(error: unknown): void {
  console.error("[Vantry AI Créer] Erreur :", error);
}

export function useAICreate({ callAI, language, t, existingCategories, onInject, onClose }: AICreateOptions) {
  const [description, setDescriptionState] = useState(aiCreateInputs.description);
  const [usage, setUsageState] = useState<AIUsage>(aiCreateInputs.usage);
  const [proposal, setProposal] = useState<AIStructure | null>(null);
  const [selection, setSelection] = useState<edit.Selection | null>(null);
  const [selectedFolder, setSelectedFolder] = useState<string | null>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [busy, setBusyState] = useState<AIBusy>(null);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const [error, setError] = useState<AIErrorKey | null>(null);
  const [message, setMessage] = useState("");
  const [request, setRequest] = useState("");
  const [refinesUsed, setRefinesUsed] = useState(0);
  const [injectOpen, setInjectOpen] = useState(false);
  const [closeOpen, setCloseOpen] = useState(false);

  // Read synchronously by the actions: two clicks in one tick must not start two requests.
  const busyRef = useRef<AIBusy>(null);
  const setBusy = (b: AIBusy) => {
    busyRef.current = b;
    setBusyState(b);
  };
  const latest = useRef({ proposal, selection, description, usage });
  latest.current = { proposal, selection, description, usage };
  const run = useRef(0);
  const injected = useRef(false);
  // Leaving voids the run: it stops before its next folder request and its late events are ignored.
  useEffect(() => () => void run.current++, []);

  const setDescription = useCallback((value: string) => {
    aiCreateInputs.description = value;
    setDescriptionState(value);
  }, []);
  const setUsage = useCallback((value: AIUsage) => {
    aiCreateInputs.usage = value;
    setUsageState(value);
  }, []);

  const canGenerate = description.trim().length >= MIN_DESCRIPTION && busy === null;
  const refinesLeft = Math.max(0, AI_REFINE_LIMIT - refinesUsed);
  const canAdd = !!proposal && proposal.categories.length > 0 && busy === null;

  const generate = async () => {
    const text = latest.current.description.trim();
    if (text.length < MIN_DESCRIPTION || busyRef.current) return;
    const mine = ++run.current;
    const current = () => run.current === mine;
    setBusy("generate");
    setError(null);
    setProgress(null);
    setRefinesUsed(0);
    try {
      const result = await generatePlan(
        callAI,
        text,
        latest.current.usage,
        language,
        (p) => {
          if (!current()) return;
          if (p.type === "outline") {
            setProposal(p.structure);
            setSelection(edit.firstSelection(p.structure));
            setSelectedFolder(null);
            setProgress({ done: 0, total: p.total });
            return;
          }
          if (p.type === "template") {
            setProposal((s) => s && edit.setTemplateFolders(s, p.categoryId, p.templateId, p.folders));
          } else {
            setProposal((s) => s && edit.withoutTemplate(s, p.categoryId, p.templateId));
            setSelection((sel) => (sel && sel.categoryId === p.categoryId && sel.templateId === p.templateId ? null : sel));
          }
          setProgress({ done: p.done, total: p.total });
        },
        () => !current(),
      );
      if (current()) setMessage(result.message);
    } catch (e) {
      if (!current()) return;
      setProposal((s) => {
        const kept = s ? edit.keepFilled(s) : null;
        return kept && kept.categories.length > 0 ? kept : null;
      });
      setSelection(null);
      if (!isLocalAIError(e)) {
        logError(e);
        setError("aiErrorMsg");
      }
    } finally {
      if (current()) {
        setBusy(null);
        setProgress(null);
      }
    }
  };

  const refine = async () => {
    const before = latest.current.proposal;
    if (!before || !request.trim() || busyRef.current || refinesLeft === 0) return;
    setBusy("refine");
    setError(null);
    setRenaming(null);
    const selected = latest.current.selection;
    try {
      const result = await refineStructure(callAI, before, request, language);
      setProposal(result.structure);
      setMessage(result.message);
      setSelection(edit.selectionAfterRefine(before, selected, result.structure));
      setSelectedFolder(null);
      setRequest("");
      setRefinesUsed((n) => n + 1);
    } catch (e) {
      if (e instanceof AICreateError && e.code === "no_change") setError("aiRefineNoChange");
      else if (!isLocalAIError(e)) {
        logError(e);
        setError("aiErrorMsg");
      }
    } finally {
      setBusy(null);
    }
  };

  const changeProposal = (change: (s: AIStructure) => AIStructure) => setProposal((s) => (s ? change(s) : s));
  const moveSelection = (next: edit.Selection | null) => {
    const same = next?.categoryId === selection?.categoryId && next?.templateId === selection?.templateId;
    setSelection(next);
    if (!same) setSelectedFolder(null);
  };
  const changeTree = (change: Parameters<typeof edit.changeTemplateTree>[2]) => {
    if (selection) changeProposal((s) => edit.changeTemplateTree(s, selection, change));
  };
  const newFolder = () => ({ id: makeShortId(), name: sanitizeFolderName(t("aiNewFolder")) });

  const hand = {
    selectTemplate: (categoryId: string, templateId: string) => {
      setSelection({ categoryId, templateId });
      setSelectedFolder(null);
    },
    renameCategory: (id: string, name: string) => {
      changeProposal((s) => edit.renameCategory(s, id, name));
      setRenaming(null);
    },
    renameTemplate: (categoryId: string, templateId: string, name: string) => {
      changeProposal((s) => edit.renameTemplate(s, categoryId, templateId, name));
      setRenaming(null);
    },
    deleteCategory: (id: string) => {
      if (!proposal) return;
      const r = edit.deleteCategory(proposal, id, selection);
      setProposal(r.structure);
      moveSelection(r.selection);
    },
    deleteTemplate: (categoryId: string, templateId: string) => {
      if (!proposal) return;
      const r = edit.deleteTemplate(proposal, categoryId, templateId, selection);
      setProposal(r.structure);
      moveSelection(r.selection);
    },
    selectFolder: (id: string) => setSelectedFolder(id),
    addFolder: () => changeTree((tree) => appendFolder(tree, null, newFolder())),
    addSubfolder: () => {
      if (selectedFolder) changeTree((tree) => appendFolder(tree, selectedFolder, newFolder()));
    },
    // Folder names are cleaned as the Create editor's are; a name that cleans to nothing changes nothing.
    renameFolder: (id: string, name: string) => changeTree((tree) => renameFolder(tree, id, name)),
    deleteFolder: (id: string) => {
      const tree = edit.findTemplate(proposal, selection)?.template.folders;
      if (!tree) return;
      const next = deleteFolder(tree, id);
      changeTree(() => next);
      if (!findFolder(next, selectedFolder)) setSelectedFolder(null);
    },
  };

  const restart = () => {
    if (busyRef.current) return;
    setProposal(null);
    setSelection(null);
    setSelectedFolder(null);
    setRenaming(null);
    setMessage("");
    setError(null);
  };

  const inject = (mode: InjectMode) => {
    if (!proposal || injected.current) return;
    injected.current = true;
    const categories = toCreateCategories(proposal, existingCategories.map((c) => c.id));
    setInjectOpen(false);
    aiCreateInputs.description = "";
    onInject(categories, mode);
  };

  const requestClose = () => {
    if (proposal || description.trim() !== "") setCloseOpen(true);
    else onClose();
  };

  return {
    description,
    setDescription,
    usage,
    setUsage,
    proposal,
    selection,
    selected: edit.findTemplate(proposal, selection),
    selectedFolder,
    renaming,
    setRenaming,
    busy,
    progress,
    error,
    message,
    request,
    setRequest,
    refinesLeft,
    counts: proposal ? countProposal(proposal) : { categories: 0, templates: 0, folders: 0 },
    step: proposal ? ("proposal" as const) : ("describe" as const),
    canGenerate,
    canAdd,
    generate,
    refine,
    restart,
    hand,
    injectOpen,
    openInject: () => canAdd && setInjectOpen(true),
    cancelInject: () => setInjectOpen(false),
    inject,
    closeOpen,
    requestClose,
    stay: () => setCloseOpen(false),
    leave: () => {
      setCloseOpen(false);
      onClose();
    },
  };
}

export type AICreateState = ReturnType<typeof useAICreate>;
