// The device operations, once, in their fixed order. No include guard: this is
// an X-macro list. The includer defines
//
//   GFX_DEVICE_OP(order, command, kind, impl, ret, name, params, args)
//
// and optionally GFX_THREADABLE_OP with the same arguments (the operations
// only render-thread capable devices have; they follow order 182). From it are
// generated the abstract interface (GfxDevice.h: Required operations are pure
// virtual, Base ones have the base behaviour), the null device's defaults
// (NullGfxDevice.h: the null device and test doubles only), the operation
// table that tests walk, the per-device implementation table, and the
// threaded client's forwarders and encoders and the worker's replay.
//
//   order    the operation's place in the interface; the threaded client and
//            worker identify operations by it
//   command  its command id in the threaded stream (10001-10163), 0 when it is
//            never encoded (answered on the calling side)
//   kind     Queued: written and forgotten; Sync: the writer waits for an
//            answer; Create: makes an object the caller keeps; Local: answered
//            on the calling side; Special: hand-written encoding (records with
//            patches, variable-length or bulk data)
//   impl     Required: every back end supplies it; Base: GfxDevice has a body
//   params   the parameter list in parentheses, with a trailing const where
//            the operation does not change the device
//   args     the argument names in parentheses, for forwarding
//
// The destructor (orders 0 and 1) is not in the list.

#ifndef GFX_THREADABLE_OP
#define GFX_THREADABLE_OP(order, command, kind, impl, ret, name, params, args)
#define GFX_THREADABLE_OP_UNDEF_AFTER_LIST
#endif

// Lifetime and external code
GFX_DEVICE_OP(2, 10001, Queued, Required, void, InvalidateState, (), ())
GFX_DEVICE_OP(3, 0, Local, Base, void, BeginExternalRendering, (), ())
GFX_DEVICE_OP(4, 0, Local, Base, void, EndExternalRendering, (), ())
GFX_DEVICE_OP(5, 10003, Queued, Base, void, SetMaxBufferedFrames, (int32_t frames), (frames))
GFX_DEVICE_OP(6, 10004, Queued, Required, void, Clear, (UInt32 clearFlags, const float color[4], float depth, int32_t stencil), (clearFlags, color, depth, stencil))
GFX_DEVICE_OP(7, 10006, Queued, Base, void, SetInvertProjectionMatrix, (bool enable), (enable))

// Render states
GFX_DEVICE_OP(8, 10008, Create, Required, const DeviceBlendState*, CreateBlendState, (const BlendStateDesc& state), (state))
GFX_DEVICE_OP(9, 10009, Create, Required, const DeviceDepthState*, CreateDepthState, (const DepthStateDesc& state), (state))
GFX_DEVICE_OP(10, 10010, Create, Required, const DeviceStencilState*, CreateStencilState, (const StencilStateDesc& state), (state))
GFX_DEVICE_OP(11, 10011, Create, Required, const DeviceRasterState*, CreateRasterState, (const RasterStateDesc& state), (state))
GFX_DEVICE_OP(12, 10012, Special, Base, void, RecordSetBlendState, (const DeviceBlendState* state, const Prismcode::StateValue& alphaRef, const Prismcode::PropertySheet* props), (state, alphaRef, props))
GFX_DEVICE_OP(13, 10012, Queued, Required, void, SetBlendState, (const DeviceBlendState* state, float alphaRef), (state, alphaRef))
GFX_DEVICE_OP(14, 10015, Queued, Required, void, SetRasterState, (const DeviceRasterState* state), (state))
GFX_DEVICE_OP(15, 10013, Queued, Required, void, SetDepthState, (const DeviceDepthState* state), (state))
GFX_DEVICE_OP(16, 10014, Queued, Required, void, SetStencilState, (const DeviceStencilState* state, int32_t stencilRef), (state, stencilRef))
GFX_DEVICE_OP(17, 10016, Queued, Required, void, SetSRGBWrite, (bool enable), (enable))
GFX_DEVICE_OP(18, 0, Local, Required, bool, GetSRGBWrite, (), ())
GFX_DEVICE_OP(19, 10005, Queued, Required, void, SetUserBackfaceMode, (bool enable), (enable))
GFX_DEVICE_OP(20, 10097, Queued, Required, void, SetWireframe, (bool wire), (wire))
GFX_DEVICE_OP(21, 0, Local, Required, bool, GetWireframe, () const, ())

// Transforms
GFX_DEVICE_OP(22, 0, Local, Base, void, SetWorldMatrixAndType, (const float matrix[16], int32_t transformType), (matrix, transformType))
GFX_DEVICE_OP(23, 10017, Queued, Required, void, SetWorldMatrix, (const float matrix[16]), (matrix))
GFX_DEVICE_OP(24, 10018, Queued, Required, void, SetViewMatrix, (const float matrix[16]), (matrix))
GFX_DEVICE_OP(25, 10019, Queued, Required, void, SetProjectionMatrix, (const float matrix[16]), (matrix))
GFX_DEVICE_OP(26, 0, Local, Required, void, GetWorldViewMatrix, (float outMatrix[16]) const, (outMatrix))
GFX_DEVICE_OP(27, 0, Local, Required, const float*, GetWorldMatrix, () const, ())
GFX_DEVICE_OP(28, 0, Local, Required, const float*, GetViewMatrix, () const, ())
GFX_DEVICE_OP(29, 0, Local, Required, const float*, GetProjectionMatrix, () const, ())
GFX_DEVICE_OP(30, 0, Local, Required, const float*, GetDeviceProjectionMatrix, () const, ())
GFX_DEVICE_OP(31, 10020, Queued, Base, void, SetLODFade, (float value), (value))
GFX_DEVICE_OP(32, 10021, Queued, Required, void, SetNormalizationBackface, (int32_t mode, bool oddNegativeScale), (mode, oddNegativeScale))

// Fixed-function state
GFX_DEVICE_OP(33, 10022, Queued, Required, void, SetFFLighting, (bool on, bool separateSpecular, int32_t colorMaterial), (on, separateSpecular, colorMaterial))
GFX_DEVICE_OP(34, 10023, Special, Base, void, RecordSetMaterial, (const Prismcode::StateColor& ambient, const Prismcode::StateColor& diffuse, const Prismcode::StateColor& specular, const Prismcode::StateColor& emissive, const Prismcode::StateValue& shininess, const Prismcode::PropertySheet* props), (ambient, diffuse, specular, emissive, shininess, props))
GFX_DEVICE_OP(35, 10023, Queued, Required, void, SetMaterial, (const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess), (ambient, diffuse, specular, emissive, shininess))
GFX_DEVICE_OP(36, 10024, Special, Base, void, RecordSetColor, (const Prismcode::StateColor& color, const Prismcode::PropertySheet* props), (color, props))
GFX_DEVICE_OP(37, 10024, Queued, Required, void, SetColor, (const float color[4]), (color))
GFX_DEVICE_OP(38, 10025, Queued, Required, void, SetViewport, (int32_t x, int32_t y, int32_t width, int32_t height), (x, y, width, height))
GFX_DEVICE_OP(39, 0, Local, Required, void, GetViewport, (int32_t outValues[4]) const, (outValues))
GFX_DEVICE_OP(40, 10026, Queued, Required, void, SetScissorRect, (int32_t x, int32_t y, int32_t width, int32_t height), (x, y, width, height))
GFX_DEVICE_OP(41, 10027, Queued, Required, void, DisableScissor, (), ())
GFX_DEVICE_OP(42, 0, Local, Required, bool, IsScissorEnabled, () const, ())
GFX_DEVICE_OP(43, 0, Local, Required, void, GetScissorRect, (int32_t outValues[4]) const, (outValues))

// Textures, combiners and programs
GFX_DEVICE_OP(44, 10028, Create, Required, TextureCombinersHandle, CreateTextureCombiners, (int32_t count, const TextureCombinerDesc* texEnvs, const Prismcode::PropertySheet* props, bool hasVertexColorOrLighting, bool usesAddSpecular), (count, texEnvs, props, hasVertexColorOrLighting, usesAddSpecular))
GFX_DEVICE_OP(45, 10029, Queued, Required, void, DeleteTextureCombiners, (TextureCombinersHandle& textureCombiners), (textureCombiners))
GFX_DEVICE_OP(46, 10030, Special, Required, void, SetTextureCombiners, (TextureCombinersHandle textureCombiners, const Prismcode::PropertySheet* props), (textureCombiners, props))
GFX_DEVICE_OP(47, 10031, Queued, Required, void, SetTexture, (ShaderType shaderType, int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dim, float bias), (shaderType, unit, samplerUnit, texture, dim, bias))
GFX_DEVICE_OP(48, 10032, Queued, Required, void, SetTextureParams, (TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int32_t anisoLevel, bool hasMipMap, int32_t colorSpace), (texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace))
GFX_DEVICE_OP(49, 10033, Queued, Required, void, SetTextureTransform, (int32_t unit, TextureDimension dim, int32_t texGen, bool identity, const float matrix[16]), (unit, dim, texGen, identity, matrix))
GFX_DEVICE_OP(50, 10034, Special, Required, void, SetTextureName, (TextureID texture, const char* name), (texture, name))
GFX_DEVICE_OP(51, 10035, Special, Base, void, SetMaterialProperties, (const ShaderPropertyBlock& block), (block))
GFX_DEVICE_OP(52, 10036, Sync, Base, GpuProgram*, CreateGpuProgram, (const std::string& source, CreateGpuProgramOutput& output), (source, output))
GFX_DEVICE_OP(53, 10037, Special, Base, void, SetShadersMainThread, (GpuProgramSet* const programs[kShaderTypeCount], const Prismcode::PropertySheet* props), (programs, props))
GFX_DEVICE_OP(54, 0, Local, Required, bool, IsShaderActive, (ShaderType type) const, (type))
// The shader system frees the set as soon as this returns, so a threaded
// client waits until the render thread has let go of it (and has played every
// draw that used it); written by hand for that.
GFX_DEVICE_OP(55, 10039, Special, Required, void, DestroySubProgram, (GpuProgramSet* subprogram), (subprogram))
GFX_DEVICE_OP(56, 0, Local, Base, void, DestroyGpuProgramSetData, (GpuProgramSetData* data), (data))
GFX_DEVICE_OP(57, 10040, Queued, Base, void, SetConstantBufferInfo, (int32_t id, int32_t size), (id, size))

// Lights and fog
GFX_DEVICE_OP(58, 10041, Queued, Required, void, DisableLights, (int32_t startLight), (startLight))
GFX_DEVICE_OP(59, 10042, Queued, Required, void, SetLight, (int32_t light, const GfxVertexLight& data), (light, data))
GFX_DEVICE_OP(60, 10043, Queued, Required, void, SetAmbient, (const float ambient[4]), (ambient))
GFX_DEVICE_OP(61, 10044, Special, Base, void, RecordEnableFog, (GfxFogMode fogMode, const Prismcode::StateValue& fogStart, const Prismcode::StateValue& fogEnd, const Prismcode::StateValue& fogDensity, const Prismcode::StateColor& fogColor, const Prismcode::PropertySheet* props), (fogMode, fogStart, fogEnd, fogDensity, fogColor, props))
GFX_DEVICE_OP(62, 10044, Queued, Required, void, EnableFog, (const GfxFogParams& fog), (fog))
GFX_DEVICE_OP(63, 10045, Queued, Required, void, DisableFog, (), ())

// Vertex buffers, skinning and batching
GFX_DEVICE_OP(64, 0, Special, Required, VBO*, CreateVBO, (), ())
GFX_DEVICE_OP(65, 0, Special, Required, void, DeleteVBO, (VBO* vbo), (vbo))
GFX_DEVICE_OP(66, 0, Special, Required, DynamicVBO&, GetDynamicVBO, (), ())
GFX_DEVICE_OP(67, 10046, Queued, Base, void, BeginSkinning, (int32_t maxSkinCount), (maxSkinCount))
GFX_DEVICE_OP(68, 10047, Special, Base, bool, SkinMesh, (const SkinMeshInfo& skin, VBO* vbo), (skin, vbo))
GFX_DEVICE_OP(69, 10048, Queued, Base, void, EndSkinning, (), ())
GFX_DEVICE_OP(70, 10049, Queued, Base, void, BeginStaticBatching, (const ChannelBindings& channels, GfxPrimitiveType topology), (channels, topology))
GFX_DEVICE_OP(71, 10050, Special, Base, void, StaticBatchMesh, (UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices, int32_t firstIndexByte, int32_t indexCount), (firstVertex, vertexCount, indices, firstIndexByte, indexCount))
GFX_DEVICE_OP(72, 10051, Special, Base, void, EndStaticBatching, (VBO& vbo, const float matrix[16], int32_t transformType, int32_t sourceChannels), (vbo, matrix, transformType, sourceChannels))
GFX_DEVICE_OP(73, 10052, Queued, Base, void, BeginDynamicBatching, (const ChannelBindings& channels, UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, GfxPrimitiveType topology), (channels, channelMask, maxVertices, maxIndices, topology))
GFX_DEVICE_OP(74, 10053, Special, Base, void, DynamicBatchMesh, (const float matrix[16], const VertexBufferData& vertices, UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices, UInt32 firstIndexByte, UInt32 indexCount), (matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount))
GFX_DEVICE_OP(75, 10055, Queued, Base, void, EndDynamicBatching, (int32_t transformType), (transformType))
GFX_DEVICE_OP(76, 10054, Special, Base, void, DynamicBatchSprite, (const float matrix[16], const SpriteVertex* vertices, UInt32 vertexCount, const UInt16* indices, UInt32 indexCount, ColorRGBA32 color), (matrix, vertices, vertexCount, indices, indexCount, color))
GFX_DEVICE_OP(77, 10056, Queued, Base, void, AddBatchingStats, (int32_t batchedTris, int32_t batchedVerts, int32_t batchedCalls), (batchedTris, batchedVerts, batchedCalls))
GFX_DEVICE_OP(78, 0, Create, Required, GPUSkinningInfo*, CreateGPUSkinningInfo, (), ())
GFX_DEVICE_OP(79, 10157, Queued, Required, void, DeleteGPUSkinningInfo, (GPUSkinningInfo* info), (info))
GFX_DEVICE_OP(80, 10158, Special, Required, void, SkinOnGPU, (GPUSkinningInfo* info, bool lastThisFrame), (info, lastThisFrame))
GFX_DEVICE_OP(81, 10159, Special, Required, void, UpdateSkinSourceData, (GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty), (info, vertData, skinData, dirty))
GFX_DEVICE_OP(82, 10160, Special, Required, void, UpdateSkinBonePoses, (GPUSkinningInfo* info, int32_t boneCount, const float poses[][16]), (info, boneCount, poses))

// Render surfaces and targets
GFX_DEVICE_OP(83, 10057, Create, Required, RenderSurfaceHandle, CreateRenderColorSurface, (TextureID textureID, int32_t width, int32_t height, int32_t samples, int32_t depth, TextureDimension dim, int32_t format, UInt32 createFlags), (textureID, width, height, samples, depth, dim, format, createFlags))
GFX_DEVICE_OP(84, 10058, Create, Required, RenderSurfaceHandle, CreateRenderDepthSurface, (TextureID textureID, int32_t width, int32_t height, int32_t samples, TextureDimension dim, int32_t depthFormat, UInt32 createFlags), (textureID, width, height, samples, dim, depthFormat, createFlags))
GFX_DEVICE_OP(85, 10059, Queued, Required, void, DestroyRenderSurface, (RenderSurfaceHandle& rs), (rs))
GFX_DEVICE_OP(86, 10061, Queued, Required, void, SetRenderTargets, (int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face), (count, colorHandles, depthHandle, mipLevel, face))
GFX_DEVICE_OP(87, 10062, Queued, Base, void, SetRenderTargetsWithFlags, (int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face, UInt32 flags), (count, colorHandles, depthHandle, mipLevel, face, flags))
GFX_DEVICE_OP(88, 10063, Queued, Required, void, ResolveColorSurface, (RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle), (srcHandle, dstHandle))
GFX_DEVICE_OP(89, 10060, Queued, Required, void, DiscardContents, (RenderSurfaceHandle& rs), (rs))
GFX_DEVICE_OP(90, 0, Local, Base, void, IgnoreNextUnresolveOnActiveTargets, (), ())
GFX_DEVICE_OP(91, 0, Local, Base, void, IgnoreNextUnresolveOnSurface, (RenderSurfaceHandle rs), (rs))
GFX_DEVICE_OP(92, 10064, Queued, Base, void, ResolveDepthIntoTexture, (RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle), (colorHandle, depthHandle))
GFX_DEVICE_OP(93, 0, Local, Required, RenderSurfaceHandle, GetActiveRenderColorSurface, (int32_t index) const, (index))
GFX_DEVICE_OP(94, 0, Local, Required, RenderSurfaceHandle, GetActiveRenderDepthSurface, () const, ())
GFX_DEVICE_OP(95, 0, Local, Base, RenderSurfaceHandle, GetBackBufferColorSurface, () const, ())
GFX_DEVICE_OP(96, 0, Local, Base, RenderSurfaceHandle, GetBackBufferDepthSurface, () const, ())
GFX_DEVICE_OP(97, 0, Local, Base, void, SetBackBufferColorSurface, (RenderSurfaceHandle color), (color))
GFX_DEVICE_OP(98, 0, Local, Base, void, SetBackBufferDepthSurface, (RenderSurfaceHandle depth), (depth))
GFX_DEVICE_OP(99, 0, Local, Base, bool, IsRenderTargetConfigValid, (int32_t width, int32_t height, int32_t format) const, (width, height, format))
GFX_DEVICE_OP(100, 10065, Queued, Required, void, SetSurfaceFlags, (RenderSurfaceHandle surf, UInt32 flags, UInt32 keepFlags), (surf, flags, keepFlags))

// Texture storage
GFX_DEVICE_OP(101, 0, Local, Base, TextureID, CreateTextureID, (), ())
GFX_DEVICE_OP(102, 0, Local, Base, void, FreeTextureID, (TextureID texture), (texture))
GFX_DEVICE_OP(103, 0, Local, Base, void*, CreateExternalTextureRecord, (void* nativeTexture), (nativeTexture))
GFX_DEVICE_OP(104, 0, Local, Base, void, RegisterNativeTexture, (TextureID texture, void* record), (texture, record))
GFX_DEVICE_OP(105, 10066, Special, Required, void, UploadTexture2D, (TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height, int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t skipMipLevels, int32_t usageMode, int32_t colorSpace), (texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace))
GFX_DEVICE_OP(106, 10067, Special, Required, void, UploadTextureSubData2D, (TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace), (texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace))
GFX_DEVICE_OP(107, 10068, Special, Required, void, UploadTextureCube, (TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size, int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t colorSpace), (texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace))
GFX_DEVICE_OP(108, 10069, Special, Required, void, UploadTexture3D, (TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount, UInt32 uploadFlags), (texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags))
GFX_DEVICE_OP(109, 10070, Queued, Required, void, DeleteTexture, (TextureID texture), (texture))
GFX_DEVICE_OP(110, 10071, Sync, Base, GfxIntPair, GetTexturePresentationSizes, (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f), (a, b, c, d, e, f))
GFX_DEVICE_OP(111, 10072, Special, Base, void, UploadTextureRawData, (int32_t a, int32_t b, int32_t c, int32_t d, const void* data, int32_t size, int32_t e), (a, b, c, d, data, size, e))

// Frames
GFX_DEVICE_OP(112, 0, Local, Required, bool, ShouldPresentAtEndOfFrame, () const, ())
GFX_DEVICE_OP(113, 10073, Queued, Required, void, BeginFrame, (), ())
GFX_DEVICE_OP(114, 10074, Queued, Required, void, EndFrame, (), ())
GFX_DEVICE_OP(115, 10075, Special, Required, void, PresentFrame, (), ())
GFX_DEVICE_OP(116, 10075, Special, Base, void, PresentToTarget, (const GfxPresentTarget* target), (target))
GFX_DEVICE_OP(117, 0, Local, Required, bool, IsValidState, (), ())
GFX_DEVICE_OP(118, 10076, Sync, Base, bool, HandleInvalidState, (), ())
GFX_DEVICE_OP(119, 0, Local, Base, void, ResetDynamicResources, (), ())
GFX_DEVICE_OP(120, 10077, Sync, Required, void, FinishRendering, (), ())
GFX_DEVICE_OP(121, 10078, Special, Base, UInt32, InsertCPUFence, (), ())
GFX_DEVICE_OP(122, 0, Local, Base, UInt32, GetNextCPUFence, (), ())
GFX_DEVICE_OP(123, 0, Local, Base, void, WaitOnCPUFence, (UInt32 fence), (fence))
GFX_DEVICE_OP(124, 10127, Sync, Base, void, AcquireThreadOwnership, (), ())
GFX_DEVICE_OP(125, 10126, Sync, Base, void, ReleaseThreadOwnership, (), ())

// Immediate mode
GFX_DEVICE_OP(126, 0, Local, Base, void, ImmediateShape, (float x, float y, float z, float scale, ImmediateShapeType shape), (x, y, z, scale, shape))
GFX_DEVICE_OP(127, 10079, Queued, Required, void, ImmediateVertex, (float x, float y, float z), (x, y, z))
GFX_DEVICE_OP(128, 10080, Queued, Required, void, ImmediateNormal, (float x, float y, float z), (x, y, z))
GFX_DEVICE_OP(129, 10081, Queued, Required, void, ImmediateColor, (float r, float g, float b, float a), (r, g, b, a))
GFX_DEVICE_OP(130, 10082, Queued, Required, void, ImmediateTexCoordAll, (float x, float y, float z), (x, y, z))
GFX_DEVICE_OP(131, 10083, Queued, Required, void, ImmediateTexCoord, (int32_t unit, float x, float y, float z), (unit, x, y, z))
GFX_DEVICE_OP(132, 10084, Queued, Required, void, ImmediateBegin, (GfxPrimitiveType type), (type))
GFX_DEVICE_OP(133, 10085, Queued, Required, void, ImmediateEnd, (), ())

// Read-back and draw preparation
GFX_DEVICE_OP(134, 10086, Sync, Required, bool, CaptureScreenshot, (int32_t left, int32_t bottom, int32_t width, int32_t height, UInt8* rgba32), (left, bottom, width, height, rgba32))
GFX_DEVICE_OP(135, 10087, Sync, Required, bool, ReadbackImage, (ImageRef& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX, int32_t destY), (image, left, bottom, width, height, destX, destY))
GFX_DEVICE_OP(136, 10088, Queued, Required, void, GrabIntoRenderTexture, (RenderSurfaceHandle rs, RenderSurfaceHandle rd, int32_t x, int32_t y, int32_t width, int32_t height), (rs, rd, x, y, width, height))
GFX_DEVICE_OP(137, 0, Local, Required, void, BeforeDrawCall, (bool immediateMode), (immediateMode))
GFX_DEVICE_OP(138, 0, Local, Base, void, AfterDrawCall, (), ())
GFX_DEVICE_OP(139, 0, Local, Required, bool, IsPositionRequiredForTexGen, (int32_t texStageIndex) const, (texStageIndex))
GFX_DEVICE_OP(140, 0, Local, Required, bool, IsNormalRequiredForTexGen, (int32_t texStageIndex) const, (texStageIndex))
GFX_DEVICE_OP(141, 0, Local, Required, bool, IsPositionRequiredForTexGenAny, () const, ())
GFX_DEVICE_OP(142, 0, Local, Required, bool, IsNormalRequiredForTexGenAny, () const, ())
GFX_DEVICE_OP(143, 10089, Sync, Base, void, SetActiveContext, (void* context), (context))

// Statistics, capabilities and native access
GFX_DEVICE_OP(144, 10090, Queued, Base, void, ResetFrameStats, (), ())
GFX_DEVICE_OP(145, 10091, Queued, Base, void, BeginFrameStats, (), ())
GFX_DEVICE_OP(146, 10092, Queued, Base, void, EndFrameStats, (), ())
GFX_DEVICE_OP(147, 10093, Queued, Base, void, SaveStats, (), ())
GFX_DEVICE_OP(148, 10094, Queued, Base, void, RestoreStats, (), ())
GFX_DEVICE_OP(149, 10095, Queued, Base, void, SynchronizeStats, (), ())
GFX_DEVICE_OP(150, 0, Local, Base, int32_t, GetCurrentTargetWidth, () const, ())
GFX_DEVICE_OP(151, 0, Local, Base, int32_t, GetCurrentTargetHeight, () const, ())
GFX_DEVICE_OP(152, 0, Local, Base, void, BeginProfileEvent, (const char* name), (name))
GFX_DEVICE_OP(153, 0, Local, Base, void, EndProfileEvent, (), ())
GFX_DEVICE_OP(154, 0, Local, Required, void, ReloadResources, (), ())
GFX_DEVICE_OP(155, 0, Local, Base, int32_t, GetDefaultRenderTextureFormat, () const, ())
GFX_DEVICE_OP(156, 0, Local, Base, int32_t, GetDefaultHDRRenderTextureFormat, () const, ())
GFX_DEVICE_OP(157, 0, Local, Base, void*, GetNativeGfxDevice, (), ())
GFX_DEVICE_OP(158, 0, Local, Base, void*, GetNativeTexturePointer, (TextureID id), (id))
GFX_DEVICE_OP(159, 0, Local, Base, void*, GetTextureRecord, (TextureID id), (id))
GFX_DEVICE_OP(160, 10137, Queued, Base, void, IssueRenderEvent, (int32_t eventID), (eventID))

// Compute, stereo and displays
GFX_DEVICE_OP(161, 0, Local, Base, ComputeBufferID, CreateComputeBufferID, (), ())
GFX_DEVICE_OP(162, 0, Local, Base, void, FreeComputeBufferID, (ComputeBufferID id), (id))
GFX_DEVICE_OP(163, 10138, Special, Base, void, SetComputeBufferData, (ComputeBufferID bufferHandle, const void* data, size_t size), (bufferHandle, data, size))
GFX_DEVICE_OP(164, 10139, Sync, Base, void, GetComputeBufferData, (ComputeBufferID bufferHandle, void* dest, size_t destSize), (bufferHandle, dest, destSize))
GFX_DEVICE_OP(165, 10140, Queued, Base, void, CopyComputeBufferCount, (ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, UInt32 dstOffset), (srcBuffer, dstBuffer, dstOffset))
GFX_DEVICE_OP(166, 10141, Queued, Base, void, SetRandomWriteTargetTexture, (int32_t index, TextureID tid), (index, tid))
GFX_DEVICE_OP(167, 10142, Queued, Base, void, SetRandomWriteTargetBuffer, (int32_t index, ComputeBufferID bufferHandle), (index, bufferHandle))
GFX_DEVICE_OP(168, 10143, Queued, Base, void, ClearRandomWriteTargets, (), ())
GFX_DEVICE_OP(169, 10144, Special, Base, ComputeProgramHandle, CreateComputeProgram, (const UInt8* code, size_t codeSize), (code, codeSize))
GFX_DEVICE_OP(170, 10145, Queued, Base, void, DestroyComputeProgram, (ComputeProgramHandle& cpHandle), (cpHandle))
GFX_DEVICE_OP(171, 10146, Special, Base, void, CreateComputeConstantBuffers, (unsigned count, const UInt32* sizes, ConstantBufferHandle* outCBs), (count, sizes, outCBs))
GFX_DEVICE_OP(172, 10147, Special, Base, void, DestroyComputeConstantBuffers, (unsigned count, ConstantBufferHandle* cbs), (count, cbs))
GFX_DEVICE_OP(173, 10148, Queued, Base, void, CreateComputeBuffer, (ComputeBufferID id, size_t count, size_t stride, UInt32 flags), (id, count, stride, flags))
GFX_DEVICE_OP(174, 10149, Queued, Base, void, DestroyComputeBuffer, (ComputeBufferID handle), (handle))
GFX_DEVICE_OP(175, 10150, Special, Base, void, UpdateComputeConstantBuffers, (unsigned count, ConstantBufferHandle* cbs, UInt32 cbDirty, size_t dataSize, const UInt8* data, const UInt32* cbSizes, const UInt32* cbOffsets, const int32_t* bindPoints), (count, cbs, cbDirty, dataSize, data, cbSizes, cbOffsets, bindPoints))
GFX_DEVICE_OP(176, 10151, Special, Base, void, UpdateComputeResources, (unsigned texCount, const TextureID* textures, const int32_t* texBindPoints, unsigned samplerCount, const UInt32* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers, const int32_t* inBufferBindPoints, unsigned outBufferCount, const ComputeBufferID* outBuffers, const TextureID* outTextures, const UInt32* outBufferBindPoints), (texCount, textures, texBindPoints, samplerCount, samplers, inBufferCount, inBuffers, inBufferBindPoints, outBufferCount, outBuffers, outTextures, outBufferBindPoints))
GFX_DEVICE_OP(177, 10152, Queued, Base, void, DispatchComputeProgram, (ComputeProgramHandle cpHandle, UInt32 threadsX, UInt32 threadsY, UInt32 threadsZ), (cpHandle, threadsX, threadsY, threadsZ))
GFX_DEVICE_OP(178, 10153, Queued, Base, void, DrawNullGeometry, (GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount), (topology, vertexCount, instanceCount))
GFX_DEVICE_OP(179, 10154, Queued, Base, void, DrawNullGeometryIndirect, (GfxPrimitiveType topology, ComputeBufferID bufferHandle, UInt32 bufferOffset), (topology, bufferHandle, bufferOffset))
GFX_DEVICE_OP(180, 10162, Queued, Base, void, SetStereoTarget, (int32_t eye), (eye))
GFX_DEVICE_OP(181, 0, Local, Base, int32_t, GetStereoFlag, () const, ())
GFX_DEVICE_OP(182, 10163, Queued, Base, void, SetTargetDisplay, (int32_t displayIndex), (displayIndex))

// Render-thread capable devices
GFX_THREADABLE_OP(183, 0, Local, Base, void, OnDeviceCreated, (bool callingFromRenderThread), (callingFromRenderThread))
GFX_THREADABLE_OP(184, 0, Local, Base, bool, IsCombinerModeSupported, (const TextureCombinerDesc& desc), (desc))
GFX_THREADABLE_OP(185, 0, Local, Required, void, SetTextureCombinersThreadable, (const TextureCombinersHandle& textureCombiners, const Prismcode::TextureBinding* texEnvData, const float texColors[][4]), (textureCombiners, texEnvData, texColors))
GFX_THREADABLE_OP(186, 0, Local, Required, void, SetShadersThreadable, (const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount], const GpuProgramParameters* const params[kShaderTypeCount], const UInt8* const paramsBuffer[kShaderTypeCount]), (channels, programs, params, paramsBuffer))
GFX_THREADABLE_OP(187, 0, Local, Base, void, CreateShaderParameters, (GpuProgramSet* program, GfxFogMode fogMode), (program, fogMode))
GFX_THREADABLE_OP(188, 0, Local, Base, void, SetTextureForID, (TextureID tid, void* nativeTex), (tid, nativeTex))

#ifdef GFX_THREADABLE_OP_UNDEF_AFTER_LIST
#undef GFX_THREADABLE_OP
#undef GFX_THREADABLE_OP_UNDEF_AFTER_LIST
#endif
