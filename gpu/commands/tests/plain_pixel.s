// Writes the interpolated colour.   s0 the primitive mask

  s_mov_b32 m0, s0
  v_interp_p1_f32 v2, v0, attr0.x
  v_interp_p2_f32 v2, v1, attr0.x
  v_interp_p1_f32 v3, v0, attr0.y
  v_interp_p2_f32 v3, v1, attr0.y
  v_interp_p1_f32 v4, v0, attr0.z
  v_interp_p2_f32 v4, v1, attr0.z
  v_interp_p1_f32 v5, v0, attr0.w
  v_interp_p2_f32 v5, v1, attr0.w
  v_cvt_pkrtz_f16_f32 v0, v2, v3
  v_cvt_pkrtz_f16_f32 v1, v4, v5
  exp mrt0 v0, v0, v1, v1 done compr vm
  s_endpgm
