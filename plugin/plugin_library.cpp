// The plug-in's shared library is assembled from its parts' static libraries; its exports
// (Main, Query, Supports) live in plugin/core.
