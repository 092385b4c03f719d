#pragma once
// The GL declarations every GLES file sees: ES 3.0 core plus the extension
// enums. Prototypes stay off so nothing calls GL behind the dispatch table.
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

// Timer-query entries of an extension the system headers do not declare.
typedef void(GL_APIENTRYP PFNGLQUERYCOUNTERNVPROC_TEVLO)(GLuint id, GLenum target);
typedef void(GL_APIENTRYP PFNGLGETQUERYOBJECTUI64VNVPROC_TEVLO)(GLuint id, GLenum pname, GLuint64* params);
