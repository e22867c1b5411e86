// Computes one pixel of one eye. It samples the picture where the eye sees it and a pixel to either
// side, and offsets the centre's brightness by the shaped difference of its neighbours.
//
//   s[0:7] the texture   s[8:11] its sampler   s[12:15] lvhShaderConstants   s16 the primitive mask
//
// The order of the operations decides the last bits of the result; keep it.

  // The scalar registers that receive the constants; see ShaderConstants.
  .set coef0, 16
  .set coef1, 17
  .set coef2, 18
  .set coef3, 19
  .set coef4, 20
  .set coef5, 21
  .set coef6, 22
  .set lr, 23
  .set sp_l, 24
  .set sp_r, 25
  .set shift, 26
  .set gain, 27
  .set gamma, 28
  .set disp_th, 29
  .set tex_w, 30
  .set tex_h, 31
  // And those of the weights of luminance.
  .set redWeight, 34
  .set greenWeight, 35
  .set blueWeight, 36

  .set kProgramBytes, 540

// Samples row v1 of the texture for a position in output pixels. Takes 1 / tex_w from v15, and
// overwrites v0, v3 and v14.
.macro sample color, channels, position
  v_mov_b32 v3, s[coef0]
  v_mac_f32 v3, s[coef1], \position  // centimetres from the middle of the screen
  v_mov_b32 v0, s[coef3]
  v_mac_f32 v0, s[coef2], v3
  v_mov_b32 v14, s[coef5]
  v_mac_f32 v14, s[coef4], v3
  v_rcp_f32 v14, v14
  v_mul_f32 v0, v0, v14              // the same, as the eye's projection has it
  v_subrev_f32 v0, s[coef0], v0
  v_mul_f32 v0, v0, v15
  v_mul_f32 v0, s[coef6], v0         // 0 to 1 across the texture
  image_sample_lz \color, v[0:1], s[0:7], s[8:11] dmask:\channels
.endm

.macro add_green_and_blue luminance, green, blue
  v_mac_f32 \luminance, s[greenWeight], \green
  v_mac_f32 \luminance, s[blueWeight], \blue
.endm

main:
  s_mov_b32 m0, s16
  s_buffer_load_dwordx16 s[16:31], s[12:15], 0
  s_mov_b32 s[redWeight], 0.257
  s_mov_b32 s[greenWeight], 0.504
  s_mov_b32 s[blueWeight], 0.098
  v_interp_p1_f32 v2, v0, attr0.x  // u, in output pixels
  v_interp_p2_f32 v2, v1, attr0.x
  v_interp_p1_f32 v3, v0, attr0.y  // v, in input rows
  v_interp_p2_f32 v3, v1, attr0.y
  s_waitcnt lgkmcnt(0)

  // s[32:33]: the pixels outside the eye's span.
  v_add_f32 v0, s[sp_r], 1.0
  v_cmp_gt_f32 s[32:33], v2, v0
  v_cmp_gt_f32 vcc, s[sp_l], v2
  s_or_b64 s[32:33], s[32:33], vcc

  // v[4:6]: the neighbour ahead. v[7:9]: the one behind. v[10:13]: the centre.
  v_rcp_f32 v0, s[tex_h]
  v_mul_f32 v1, v3, v0
  v_rcp_f32 v15, s[tex_w]
  v_add_f32 v2, s[shift], v2
  v_add_f32 v0, s[lr], v2
  sample v[4:6], 0x7, v0
  v_subrev_f32 v0, s[lr], v2
  sample v[7:9], 0x7, v0
  sample v[10:13], 0xF, v2
  s_waitcnt vmcnt(0)

  // v0: the luminance behind less the luminance ahead. v1: that of the centre.
  v_mul_f32 v0, s[redWeight], v4
  add_green_and_blue v0, v5, v6
  v_mad_f32 v0, s[redWeight], v7, -v0
  add_green_and_blue v0, v8, v9
  v_mul_f32 v1, s[redWeight], v10
  add_green_and_blue v1, v11, v12

  // v2: (gain * |difference / 2|) ^ gamma, with the sign of the difference, and limited.
  v_mul_f32 v2, 0.5, v0
  v_mul_f32 v2, s[gain], |v2|
  v_log_f32 v2, v2
  v_mul_f32 v2, s[gamma], v2
  v_exp_f32 v2, v2
  v_cmp_le_f32 vcc, 0, v0
  v_cndmask_b32 v2, -v2, v2, vcc
  v_med3_f32 v2, v2, -s[disp_th], s[disp_th]

  // v3: the new luminance. It moves by v2, as far as the opposite move (v4) stays in range.
  v_add_f32 v3, v1, v2 clamp
  v_sub_f32 v4, v1, v2
  v_add_f32 v5, v1, v1
  v_cmp_ge_f32 vcc, 0, v4
  v_cndmask_b32 v3, v3, v5, vcc
  v_mad_f32 v5, 2.0, v1, -1.0
  v_cmp_lt_f32 vcc, 1.0, v4
  v_cndmask_b32 v3, v3, v5, vcc

  // The colour takes that opposite move: the old luminance less the new.
  v_sub_f32 v3, v1, v3
  .irp channel, v10, v11, v12
  v_add_f32 \channel, \channel, v3 clamp
  v_cndmask_b32 \channel, \channel, 0, s[32:33]
  .endr
  v_add_f32 v13, 1.0, v13 clamp
  v_cndmask_b32 v13, v13, 1.0, s[32:33]

  v_cvt_pkrtz_f16_f32 v0, v10, v11
  v_cvt_pkrtz_f16_f32 v1, v12, v13
  exp mrt0 v0, v0, v1, v1 done compr vm
  s_endpgm

  // The program's length is part of the memory sizes that games are told.
  .rept (kProgramBytes - (. - main)) / 4
  s_nop 0
  .endr
