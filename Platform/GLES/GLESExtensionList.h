// X-macro list of the optional entry points GetGLESProcAddress answers:
// GLESX_FUNCTION(type, name, extensions, minVersion). The entry exists when
// one of the space-separated extensions is listed, or when the context's
// version (major * 10 + minor) is at least minVersion (0: never by version).
#ifndef GLESX_FUNCTION
#define GLESX_FUNCTION(type, name, extensions, minVersion)
#endif
// Each row expands through whatever GLESX_FUNCTION the including file defined just beforehand, so
// one table can yield different code at each include. The list has no include guard and undefines
// the macro at its end: define it again before every include, or the rows expand to nothing.
// Expansions that use the type column need GLESHeaders.h first, which also declares the two _TEVLO
// types. Where a row names two extensions, as glGenQueriesEXT does, either one is enough. A
// minimum of 32 is met by an ES 3.2 context (3 * 10 + 2 = 32) but not by ES 3.1 (31).
GLESX_FUNCTION(PFNGLPUSHGROUPMARKEREXTPROC, glPushGroupMarkerEXT, "GL_EXT_debug_marker", 0)
GLESX_FUNCTION(PFNGLPOPGROUPMARKEREXTPROC, glPopGroupMarkerEXT, "GL_EXT_debug_marker", 0)
GLESX_FUNCTION(PFNGLALPHAFUNCQCOMPROC, glAlphaFuncQCOM, "GL_QCOM_alpha_test", 0)
GLESX_FUNCTION(PFNGLGENQUERIESEXTPROC, glGenQueriesEXT, "GL_EXT_occlusion_query_boolean GL_EXT_disjoint_timer_query", 0)
GLESX_FUNCTION(PFNGLDELETEQUERIESEXTPROC, glDeleteQueriesEXT, "GL_EXT_occlusion_query_boolean GL_EXT_disjoint_timer_query", 0)
GLESX_FUNCTION(PFNGLBEGINQUERYEXTPROC, glBeginQueryEXT, "GL_EXT_occlusion_query_boolean GL_EXT_disjoint_timer_query", 0)
GLESX_FUNCTION(PFNGLENDQUERYEXTPROC, glEndQueryEXT, "GL_EXT_occlusion_query_boolean GL_EXT_disjoint_timer_query", 0)
GLESX_FUNCTION(PFNGLGETQUERYOBJECTUIVEXTPROC, glGetQueryObjectuivEXT, "GL_EXT_occlusion_query_boolean GL_EXT_disjoint_timer_query", 0)
GLESX_FUNCTION(PFNGLQUERYCOUNTEREXTPROC, glQueryCounterEXT, "GL_EXT_disjoint_timer_query", 0)
GLESX_FUNCTION(PFNGLGETQUERYOBJECTUI64VEXTPROC, glGetQueryObjectui64vEXT, "GL_EXT_disjoint_timer_query", 0)
GLESX_FUNCTION(PFNGLQUERYCOUNTERNVPROC_TEVLO, glQueryCounterNV, "GL_NV_timer_query", 0)
GLESX_FUNCTION(PFNGLGETQUERYOBJECTUI64VNVPROC_TEVLO, glGetQueryObjectui64vNV, "GL_NV_timer_query", 0)
GLESX_FUNCTION(PFNGLGETPROGRAMBINARYOESPROC, glGetProgramBinaryOES, "GL_OES_get_program_binary", 0)
GLESX_FUNCTION(PFNGLPROGRAMBINARYOESPROC, glProgramBinaryOES, "GL_OES_get_program_binary", 0)
GLESX_FUNCTION(PFNGLMAPBUFFEROESPROC, glMapBufferOES, "GL_OES_mapbuffer", 0)
GLESX_FUNCTION(PFNGLUNMAPBUFFEROESPROC, glUnmapBufferOES, "GL_OES_mapbuffer", 0)
GLESX_FUNCTION(PFNGLMAPBUFFERRANGEEXTPROC, glMapBufferRangeEXT, "GL_EXT_map_buffer_range", 0)
GLESX_FUNCTION(PFNGLFLUSHMAPPEDBUFFERRANGEEXTPROC, glFlushMappedBufferRangeEXT, "GL_EXT_map_buffer_range", 0)
GLESX_FUNCTION(PFNGLDISCARDFRAMEBUFFEREXTPROC, glDiscardFramebufferEXT, "GL_EXT_discard_framebuffer", 0)
GLESX_FUNCTION(PFNGLDRAWBUFFERSNVPROC, glDrawBuffersNV, "GL_NV_draw_buffers", 0)
GLESX_FUNCTION(PFNGLDRAWBUFFERSEXTPROC, glDrawBuffersEXT, "GL_EXT_draw_buffers", 0)
GLESX_FUNCTION(PFNGLDEBUGMESSAGECONTROLKHRPROC, glDebugMessageControlKHR, "GL_KHR_debug", 0)
GLESX_FUNCTION(PFNGLDEBUGMESSAGECALLBACKKHRPROC, glDebugMessageCallbackKHR, "GL_KHR_debug", 0)
GLESX_FUNCTION(PFNGLDEBUGMESSAGECONTROLKHRPROC, glDebugMessageControl, "", 32)
GLESX_FUNCTION(PFNGLDEBUGMESSAGECALLBACKKHRPROC, glDebugMessageCallback, "", 32)
GLESX_FUNCTION(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC, glRenderbufferStorageMultisampleAPPLE, "GL_APPLE_framebuffer_multisample", 0)
GLESX_FUNCTION(PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC, glResolveMultisampleFramebufferAPPLE, "GL_APPLE_framebuffer_multisample", 0)
GLESX_FUNCTION(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEIMGPROC, glRenderbufferStorageMultisampleIMG, "GL_IMG_multisampled_render_to_texture", 0)
GLESX_FUNCTION(PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEIMGPROC, glFramebufferTexture2DMultisampleIMG, "GL_IMG_multisampled_render_to_texture", 0)
GLESX_FUNCTION(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC, glRenderbufferStorageMultisampleEXT, "GL_EXT_multisampled_render_to_texture", 0)
GLESX_FUNCTION(PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC, glFramebufferTexture2DMultisampleEXT, "GL_EXT_multisampled_render_to_texture", 0)
#undef GLESX_FUNCTION
