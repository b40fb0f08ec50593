#pragma once

// The process-wide pointers through which the rendering servers and the
// renderer reach each other. The raster server's constructor sets them
// once; its destructor clears them.

class RasterizerStorage;
class RasterizerCanvas;
class RasterizerScene;
class Rasterizer;
class VisualServerCanvas;
class VisualServerViewport;
class VisualServerScene;

class VisualServerGlobals {
public:
    static RasterizerStorage* storage;
    static RasterizerCanvas* canvas_render;
    static RasterizerScene* scene_render;
    static Rasterizer* rasterizer;

    static VisualServerCanvas* canvas;
    static VisualServerViewport* viewport;
    static VisualServerScene* scene;
};

#define VSG VisualServerGlobals
