// The fetch routine that fetch_shader_test.cpp expects for five inputs, with both offsets, a mode
// table, a remap table and room for two descriptors at a time, followed by the stores of two inputs.

  v_add_i32 v0, vcc, s4, v0
  v_add_i32 v3, vcc, s5, v3

  s_load_dwordx4 s[8:11], s[6:7], 8
  s_load_dwordx4 s[12:15], s[6:7], 0
  s_waitcnt lgkmcnt(0)
  buffer_load_format_xyz v[4:6], v0, s[8:11], 0 idxen
  buffer_load_format_x v8, v3, s[12:15], 0 idxen

  s_load_dwordx4 s[8:11], s[6:7], 4
  s_load_dwordx4 s[12:15], s[6:7], 12
  s_waitcnt lgkmcnt(0)
  buffer_load_format_xy v[12:13], v1, s[8:11], 0 idxen
  buffer_load_format_xyzw v[16:19], v2, s[12:15], 0 idxen

  s_load_dwordx4 s[8:11], s[6:7], 8
  s_waitcnt lgkmcnt(0)
  buffer_load_format_x v20, v0, s[8:11], 0 idxen
  s_waitcnt 0

  s_mov_b32 s8, 0x1000
  s_mov_b32 s9, 0x1001
  s_mov_b32 s10, 0x1002
  s_mov_b32 s11, 0x1003
  buffer_store_dword v8, v0, s[8:11], 0 idxen slc
  buffer_store_dword v12, v0, s[8:11], 0 idxen offset:4 slc
  buffer_store_dword v13, v0, s[8:11], 0 idxen offset:8 slc
  s_waitcnt 0
  s_setpc_b64 s[0:1]
  .long 3
