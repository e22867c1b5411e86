// output[i] = 2 * input[i] + bias, in thread groups of 100.
//
//   s[0:3] input   s[4:7] output   s8 bias   s9 the group's x   v0 the thread's x
//
// There is no integer multiplication, so a group's first element comes from a table:
//
//   the `input` of index 1000 + x is the integer 100 * x.

  v_mov_b32 v1, s9
  v_add_i32 v1, vcc, 1000, v1
  buffer_load_format_x v1, v1, s[0:3], 0 idxen
  s_waitcnt vmcnt(0)
  v_add_i32 v0, vcc, v0, v1
  buffer_load_format_x v1, v0, s[0:3], 0 idxen
  s_waitcnt vmcnt(0)
  v_mad_f32 v1, v1, 2.0, s8
  buffer_store_dword v1, v0, s[4:7], 0 idxen
  s_endpgm
