// The sidebar of both modes: the Create categories or the Tidy folders in their saved order,
// with search, drag-to-reorder (pointer and keyboard), a context menu and the AI and settings buttons.
import { useCallback, useMemo, useState, type MouseEvent } from "react";
import {
  closestCenter,
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { Brain, Plus, Search, Settings, Sparkles } from "lucide-react";
import { mergeClassNames, type TranslateFn } from "../../../appShell";
import { BUILTIN_CATEGORY_NAME_KEYS } from "../../create/builtinCatalogue";
import { SidebarDragCopy, SidebarItem } from "./SidebarItem";
import { SidebarMenu } from "./SidebarMenu";
import {
  filterSidebarItems,
  reorderAfterDrop,
  SIDEBAR_SEARCH_THRESHOLD,
  sidebarDisplayOrder,
  type SidebarEntry,
} from "./sidebarOrder";

export type SidebarVariant = "structurer" | "ranger";

export interface SidebarProps {
  categories: readonly SidebarEntry[];
  sidebarOrder: readonly string[];
  activeCategory: string | null;
  variant?: SidebarVariant;
  activePage?: string | null;
  t: TranslateFn;
  itemSubtitle?: (item: SidebarEntry) => string | undefined;
  onSelectCategory: (id: string) => void;
  onEditCategory: (id: string) => void;
  onDeleteCategory: (id: string) => void;
  onCreateCategory: () => void;
  onReorderSidebarOrder: (ids: string[]) => void;
  /** Without it the sidebar shows no AI button. */
  onStartAIMode?: () => void;
  onOpenSettings: () => void;
  /** Deadline reminders waiting in the documents library, for a documents entry; no sidebar lists one yet. */
  documentsBadge?: number;
  className?: string;
}

// Space picks a row up (Enter still selects it); arrows move; Space or Enter drops; Escape cancels.
const KEYBOARD_CODES = { start: ["Space"], cancel: ["Escape"], end: ["Space", "Enter"] };

export function Sidebar({
  categories,
  sidebarOrder,
  activeCategory,
  variant = "structurer",
  activePage = null,
  t,
  itemSubtitle,
  onSelectCategory,
  onEditCategory,
  onDeleteCategory,
  onCreateCategory,
  onReorderSidebarOrder,
  onStartAIMode,
  onOpenSettings,
  className,
}: SidebarProps) {
  const ranger = variant === "ranger";
  const [query, setQuery] = useState("");
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; id: string } | null>(null);

  const ordered = useMemo(() => sidebarDisplayOrder(categories, sidebarOrder), [categories, sidebarOrder]);
  const displayName = useCallback(
    (item: SidebarEntry) => (Object.hasOwn(BUILTIN_CATEGORY_NAME_KEYS, item.id) ? t(BUILTIN_CATEGORY_NAME_KEYS[item.id]) : item.name),
    [t],
  );
  const searchable = ordered.length > SIDEBAR_SEARCH_THRESHOLD;
  // A query typed before the list shrank must not keep filtering once its field is gone.
  const activeQuery = searchable ? query : "";
  const shown = useMemo(() => filterSidebarItems(ordered, activeQuery, displayName), [ordered, activeQuery, displayName]);
  const sortable = activeQuery === "";

  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates, keyboardCodes: KEYBOARD_CODES }),
  );

  const onDragStart = (event: DragStartEvent) => setDraggedId(String(event.active.id));
  const onDragEnd = (event: DragEndEvent) => {
    setDraggedId(null);
    const next = reorderAfterDrop(ordered, String(event.active.id), event.over ? String(event.over.id) : null);
    if (next) onReorderSidebarOrder(next);
  };

  const closeMenu = useCallback(() => setMenu(null), []);
  const openMenu = (id: string, event: MouseEvent) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, id });
  };

  const dragged = draggedId ? ordered.find((i) => i.id === draggedId) : undefined;

  return (
    <aside className={mergeClassNames("flex h-full w-72 shrink-0 flex-col pt-1.5 pb-3 pl-3", className)}>
      <div className="flex min-h-0 flex-1 flex-col rounded-2xl border border-border bg-card">
        <div className="flex min-h-0 flex-1 flex-col gap-3 p-3">
          <div data-tour="sidebar-list" className="flex min-h-0 flex-1 flex-col gap-2">
            <div className="flex items-center gap-2 px-1">
              <span className={mergeClassNames("h-1.5 w-1.5 rounded-full", ranger ? "bg-mode-sort" : "bg-mode-create")} aria-hidden="true" />
              <span className="min-w-0 flex-1 truncate text-xs">
                <span className="font-semibold text-foreground">{t(ranger ? "modeRanger" : "modeStructurer")}</span>
                <span className="text-muted-foreground"> · {t(ranger ? "sidebarFolders" : "sidebarCategories")}</span>
              </span>
              <button
                type="button"
                title={t(ranger ? "sidebarAddFolder" : "sidebarAddCategory")}
                aria-label={t(ranger ? "sidebarAddFolder" : "sidebarAddCategory")}
                onClick={onCreateCategory}
                className="flex h-6 w-6 items-center justify-center rounded-md text-muted-foreground hover:bg-secondary hover:text-foreground"
              >
                <Plus size={14} aria-hidden="true" />
              </button>
            </div>

            {searchable ? (
              <div className="relative">
                <Search size={14} className="pointer-events-none absolute top-1/2 left-2.5 -translate-y-1/2 text-subtle" aria-hidden="true" />
                <input
                  type="search"
                  value={query}
                  onChange={(e) => setQuery(e.target.value)}
                  placeholder={t("sidebarSearch")}
                  aria-label={t("sidebarSearch")}
                  className="h-8 w-full rounded-lg border border-border bg-card pr-2 pl-8 text-xs text-foreground placeholder:text-subtle focus-visible:border-primary/60 focus-visible:outline-none"
                />
              </div>
            ) : null}

            <DndContext sensors={sensors} collisionDetection={closestCenter} onDragStart={onDragStart} onDragEnd={onDragEnd} onDragCancel={() => setDraggedId(null)}>
              <SortableContext items={shown.map((i) => i.id)} strategy={verticalListSortingStrategy}>
                <div className="-mx-1 flex min-h-0 flex-1 flex-col gap-0.5 overflow-y-auto px-1">
                  {shown.map((item) => (
                    <SidebarItem
                      key={item.id}
                      item={item}
                      label={displayName(item)}
                      subtitle={itemSubtitle?.(item) || undefined}
                      active={activeCategory === item.id && activePage == null}
                      sortable={sortable}
                      deleteTitle={t(ranger ? "deleteFolderTitle" : "deleteCategoryTitle")}
                      onSelect={onSelectCategory}
                      onEdit={onEditCategory}
                      onDelete={onDeleteCategory}
                      onContextMenu={openMenu}
                    />
                  ))}
                  {shown.length === 0 && activeQuery.trim() !== "" ? (
                    <p className="px-2.5 py-2 text-xs text-muted-foreground">{t("sidebarNoResult")}</p>
                  ) : null}
                </div>
              </SortableContext>
              <DragOverlay dropAnimation={null}>{dragged ? <SidebarDragCopy item={dragged} label={displayName(dragged)} /> : null}</DragOverlay>
            </DndContext>
          </div>

          {onStartAIMode ? (
            <button
              type="button"
              data-tour="ai"
              title={t(ranger ? "aiTooltipRanger" : "aiTooltipStructurer")}
              onClick={onStartAIMode}
              className="ai-cta flex h-9 w-full shrink-0 items-center justify-center gap-2 rounded-lg text-xs font-medium text-white"
            >
              {ranger ? <Brain size={14} aria-hidden="true" /> : <Sparkles size={14} aria-hidden="true" />}
              {t("customizeAI")}
            </button>
          ) : null}
        </div>

        <div className="border-t border-border p-3">
          <button
            type="button"
            onClick={onOpenSettings}
            aria-current={activePage === "settings" ? "page" : undefined}
            className={mergeClassNames(
              "group flex w-full items-center gap-2.5 rounded-lg px-2.5 py-2 text-xs text-foreground hover:bg-secondary",
              activePage === "settings" && "bg-secondary",
            )}
          >
            <Settings size={16} className="transition-transform duration-300 group-hover:rotate-90" aria-hidden="true" />
            {t("settings")}
          </button>
        </div>
      </div>

      {menu ? (
        <SidebarMenu
          x={menu.x}
          y={menu.y}
          editLabel={t("edit")}
          onClose={closeMenu}
          onEdit={() => onEditCategory(menu.id)}
        />
      ) : null}
    </aside>
  );
}
