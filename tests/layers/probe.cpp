// One include, preprocessed with the include folders of one module's own files.
#include VANTRY_PROBE_HEADER
