// Places a corner of the quad and passes its texture coordinate on.
//
//   s[0:1] the fetch routine   s[2:3] its table of vertex buffers   s[4:7] lvhShaderConstants

  .set kMatrixDword, 16
  .set kProgramBytes, 108

// One row of the matrix times the position (v4, v5, v6, 1).
.macro transform result, timesX, timesY, timesZ, offset
  v_mov_b32 \result, \offset
  v_mac_f32 \result, \timesZ, v6
  v_mac_f32 \result, \timesY, v5
  v_mac_f32 \result, \timesX, v4
.endm

main:
  // Loads the position into v[4:6] and the texture coordinate into v[8:9].
  s_swappc_b64 s[0:1], s[0:1]
  s_buffer_load_dwordx16 s[8:23], s[4:7], kMatrixDword
  s_waitcnt lgkmcnt(0)

  transform v0, s8, s9, s10, s11
  transform v1, s12, s13, s14, s15
  transform v2, s16, s17, s18, s19
  transform v3, s20, s21, s22, s23
  v_mov_b32 v7, 0
  exp pos0 v0, v1, v2, v3 done
  exp param0 v8, v9, v7, v7
  s_endpgm

  // The program's length is part of the memory sizes that games are told.
  .rept (kProgramBytes - (. - main)) / 4
  s_nop 0
  .endr
