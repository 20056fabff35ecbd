// WebGL names every GPU "WebKit WebGL" unless asked for the real name. The renderer chooses
// its antialiasing by that name (none on software rasterisers such as SwiftShader, where
// multisampling costs more than the rest of the frame), so the real name is given where the
// browser offers it.
(function () {
  if (typeof WebGL2RenderingContext === 'undefined') return;
  const RENDERER = 0x1F01;
  const getParameter = WebGL2RenderingContext.prototype.getParameter;
  WebGL2RenderingContext.prototype.getParameter = function (name) {
    if (name === RENDERER) {
      const info = this.getExtension('WEBGL_debug_renderer_info');
      if (info) return getParameter.call(this, info.UNMASKED_RENDERER_WEBGL);
    }
    return getParameter.call(this, name);
  };
})();
