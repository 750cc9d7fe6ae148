# A long licence is shown whole. NO asks; No returns to the licence, NO
# again and Yes end setup without installing.
window "Tessaline Installation - License Agreement"
expect-text-length IDC_LICENSE_TEXT ${LENGTH}
click IDCANCEL
window "Tessaline Installation"
expect-window-text "You hit the NO button. Tessaline will not be installed.\nIs this OK?"
click IDNO
window "Tessaline Installation - License Agreement"
click IDCANCEL
window "Tessaline Installation"
click IDYES
gone "Tessaline Installation - License Agreement"
