// Every arithmetic instruction, on a = v0, b = v1 and c = v2. Results from v10 and s20 on.

  v_add_f32 v10, v0, v1
  v_sub_f32 v11, v0, v1
  v_subrev_f32 v12, v0, v1
  v_mul_f32 v13, 0x41200000, v1
  v_mov_b32 v14, v2
  v_mac_f32 v14, v0, v1
  v_mad_f32 v15, -v0, |v1|, -4.0
  v_med3_f32 v16, v0, v1, v2
  v_rcp_f32 v17, v0
  v_log_f32 v18, |v1|
  v_exp_f32 v19, v2
  v_add_f32 v20, v0, v1 clamp
  v_cvt_pkrtz_f16_f32 v21, v0, v1
  v_add_i32 v22, s[28:29], -2, v3
  v_mad_f32 v25, v0, v1, v2

  v_cmp_lt_f32 s[20:21], v0, v2
  v_cmp_le_f32 s[22:23], v0, v2
  v_cmp_gt_f32 s[24:25], v0, v2
  v_cmp_ge_f32 vcc, v0, v2
  s_or_b64 s[26:27], s[20:21], s[24:25]
  v_cndmask_b32 v23, v0, v1, vcc
  v_cndmask_b32 v24, 64, -v1, s[20:21]
  s_nop 0
  s_endpgm
